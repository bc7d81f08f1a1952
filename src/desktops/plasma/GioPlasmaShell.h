/*
 * Binds the PlasmaShell interface to a session bus object held by value, so an instance needs no
 * setup before its first call.
 */
#pragma once

#include <string>

#include "desktops/plasma/PlasmaShell.h"
#include "desktops/session/GioSessionBus.h"

namespace quorvel::plasma {

// plasmashell through GDBus, with blocking calls.
class GioPlasmaShell final : public PlasmaShell {
public:
    GioPlasmaShell() = default;

    bool running() override;
    Expected<std::string> evaluateScript(const std::string& script) override;

private:
    session::GioSessionBus bus_;
};

}  // namespace quorvel::plasma
