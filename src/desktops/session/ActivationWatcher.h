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

// One line of quorvel-atspi-activations: "PID<tab>TITLE" when the window
// became active, "-PID<tab>TITLE" when it stopped being so. Nothing for any
// other line.
struct Activation {
    unsigned processId = 0;
    std::string title;
    bool active = true;
    bool operator==(const Activation&) const = default;
};
std::optional<Activation> parseActivation(const std::string& line);

}  // namespace quorvel::session
