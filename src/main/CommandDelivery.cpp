#include "main/CommandDelivery.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "control/ControlBus.h"

namespace quorvel {
namespace {

int fail(const std::string& line) {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    return 1;
}

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

// The answer is one line of its own: the bus library's warnings, some of them
// raised while the process ends, would only blur it.
int deliverCommand(int argc, char** argv, const ControlRequest& request) {
    qInstallMessageHandler(dropMessage);
    QCoreApplication app(argc, argv);
    std::string detail;
    switch (sendControlRequest(request, detail)) {
        case ControlDelivery::delivered: return 0;
        case ControlDelivery::notRunning: return fail("Quorvel is not running");
        case ControlDelivery::noBus: return fail("Quorvel is not running (no session bus: " + detail + ")");
        case ControlDelivery::refused: return fail("Quorvel did not take the command: " + detail);
        case ControlDelivery::heldByAnother: return fail("Quorvel is not running; " + detail);
    }
    return 1;
}

}  // namespace quorvel
