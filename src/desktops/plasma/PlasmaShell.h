#pragma once

#include <string>

#include "platform/PlatformError.h"

namespace quorvel::plasma {

inline constexpr const char* kPlasmaShellBusName = "org.kde.plasmashell";

// plasmashell on the session bus: whether it runs, and its own scripting.
class PlasmaShell {
public:
    virtual ~PlasmaShell() = default;
    virtual bool running() = 0;
    // Runs a script in plasmashell's scripting engine (org.kde.PlasmaShell
    // evaluateScript); what it printed, or its error.
    virtual Expected<std::string> evaluateScript(const std::string& script) = 0;
};

}  // namespace quorvel::plasma
