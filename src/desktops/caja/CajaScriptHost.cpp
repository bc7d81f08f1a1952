/*
 * Wires the session's services into one CajaFinder and passes script delays to the sleeper.
 */
#include "desktops/caja/CajaScriptHost.h"

#include "xdg/XdgPaths.h"

namespace quorvel::caja {

// Members initialise in declaration order, so notice and sleeper are copied for earlier members
// before their last use moves them.
CajaScriptHost::CajaScriptHost(finder::Sleeper sleeper, desktops::Notice notice)
    : order_(windows_, session::WindowingEnvironment::current(), notice),
      finder_({windows_, accessibility_, metadata_, bus_, std::move(notice), sleeper, &order_}, xdg::desktopDirectory(),
              xdg::configHome() + "/caja/desktop-metadata"),
      sleeper_(std::move(sleeper)) {}

std::optional<std::string> CajaScriptHost::delay(double seconds) {
    // Caja keeps going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}

}  // namespace quorvel::caja
