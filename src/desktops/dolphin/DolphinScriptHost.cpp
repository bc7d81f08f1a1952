/*
 * Builds the finder a script works with out of the session's windows, compositor, accessibility
 * and buses, and passes the script's waits to the sleeper it was given.
 */
#include "desktops/dolphin/DolphinScriptHost.h"

#include "xdg/XdgPaths.h"

namespace quorvel::dolphin {

// Members are made in the order the header declares them, so what finder_ is given here already
// exists.
DolphinScriptHost::DolphinScriptHost(finder::Sleeper sleeper, desktops::Notice notice)
    : compositor_(session::compositorWindows(session::WindowingEnvironment::current())),
      finder_(bus_, windows_, accessibility_, xdg::desktopDirectory(), xdg::configHome(), notice, &plasmaDesktop_,
              compositor_.get()),
      sleeper_(std::move(sleeper)) {}

std::optional<std::string> DolphinScriptHost::delay(double seconds) {
    // Dolphin keeps going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}

bool dolphinRunning() {
    GioDolphinBus bus;
    auto services = bus.services();
    // A bus that can't be listed counts as no Dolphin running.
    return services && !services->empty();
}

}  // namespace quorvel::dolphin
