// quorvel: the command. Answers what needs no toolkit (the version, the help,
// usage errors, commands for the running Quorvel) itself, and hands a run of
// Quorvel to the program proper. The program links the widget toolkit, the
// desktops' libraries and their dependencies; mapping and relocating them is
// most of a start, and a hot key's "quorvel align window" has no use for them.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/CommandDelivery.h"
#include "main/CommandLine.h"

namespace {

using namespace quorvel;

// The program proper: quorvel-program beside this command.
std::string programPath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const std::string self = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
    const auto slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/quorvel-program";
}

bool mentionsFinder(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--finder", 8) == 0) return true;
    }
    return false;
}

int runProgram(char** argv) {
    const std::string program = programPath();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "quorvel: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --finder and its errors are the program's own: it gets such a line whole.
    if (mentionsFinder(argc, argv)) return runProgram(argv);
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (auto answered = answerWithoutRunning(line, QUORVEL_VERSION)) return *answered;
    return runProgram(argv);
}
