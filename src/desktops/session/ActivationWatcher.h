#pragma once

#include <optional>
#include <string>

#include "desktops/session/ActivationHistory.h"

namespace quorvel::session {

// Starts quorvel-atspi-activations (beside the running program, else on
// PATH), once per process, from the main thread (it ends when the thread that
// started it does), and feeds every window it says became active to
// the history, on a thread of its own, for as long as both run. Answers why
// it could not be started; nothing when it runs.
std::optional<std::string> followActivations(ActivationHistory& history);

// One line of quorvel-atspi-activations: "PID<tab>TITLE". Nothing for any other line.
std::optional<std::pair<unsigned, std::string>> parseActivation(const std::string& line);

}  // namespace quorvel::session
