/*
 * Turns a command line that starts no Quorvel into output and an exit status: 0 for the help, the
 * version or a delivered request, 1 for a request that was not delivered, 2 for a usage error. An
 * empty result tells the caller to go on and run the program.
 */
#include "main/CommandDelivery.h"

#include <cstdio>
#include <string>

#include "control/ControlClient.h"

namespace quorvel {
namespace {

int fail(const std::string& line) {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    return 1;
}

}  // namespace

int deliverCommand(const ControlRequest& request) {
    std::string detail;
    switch (sendControlRequest(request, detail)) {
        case ControlDelivery::delivered: return 0;
        case ControlDelivery::notRunning: return fail("Quorvel is not running");
        case ControlDelivery::noBus: return fail("Quorvel is not running (no session bus: " + detail + ")");
        case ControlDelivery::refused: return fail("Quorvel did not take the command: " + detail);
        case ControlDelivery::heldByAnother: return fail("Quorvel is not running; " + detail);
    }
    // The switch has no default, so a value outside the listed ones ends up here and counts as a
    // failure.
    return 1;
}

std::optional<int> answerWithoutRunning(const CommandLine& line, const char* version) {
    switch (line.kind) {
        case CommandLine::Kind::help: std::fputs(kCommandLineHelp, stdout); return 0;
        case CommandLine::Kind::version: std::printf("quorvel %s\n", version); return 0;
        case CommandLine::Kind::usageError:
            std::fprintf(stderr, "quorvel: %s\n", line.error.c_str());
            return 2;
        case CommandLine::Kind::control: return deliverCommand(line.request);
        case CommandLine::Kind::run: break;
    }
    return std::nullopt;
}

}  // namespace quorvel
