#pragma once

#include <string>
#include <vector>

#include "control/ControlRequest.h"

namespace quorvel {

enum class FrontEndChoice { automatic, desktop, terminal };

// What the command line asks for: run Quorvel, send a command to the running
// one, print the help or the version, or a usage error (with its message).
struct CommandLine {
    enum class Kind { run, control, help, version, usageError };

    Kind kind = Kind::run;
    FrontEndChoice frontEnd = FrontEndChoice::automatic;
    bool verbose = false;
    ControlRequest request;
    std::string error;
};

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kCommandLineHelp;

}  // namespace quorvel
