#pragma once

#include <optional>

#include "control/ControlRequest.h"
#include "main/CommandLine.h"

namespace quorvel {

// Sends one request to the running Quorvel and says how it went: silent and 0
// when it was delivered, else one line on the standard error and 1.
int deliverCommand(const ControlRequest& request);

// What a command line that starts no Quorvel comes to: the help, the version,
// a usage error or a request delivered, each with its exit status. Nothing
// for a run.
std::optional<int> answerWithoutRunning(const CommandLine& line, const char* version);

}  // namespace quorvel
