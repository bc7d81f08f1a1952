/*
 * Joins the session's services into the finder that a script drives, and waits out the script's
 * delays.
 */
#include "desktops/xfce/XfceScriptHost.h"

#include "xdg/XdgPaths.h"

namespace quorvel::xfce {

// Members are built in declaration order: order_ before finder_, which takes its address, and
// sleeper_ last, after finder_ was given sleeper.
XfceScriptHost::XfceScriptHost(finder::Sleeper sleeper, desktops::Notice notice)
    : order_(windows_, session::WindowingEnvironment::current(), notice),
      finder_({windows_, accessibility_, metadata_, fileManagerBus_, std::move(notice), sleeper, &order_}, bus_, xdg::desktopDirectory(),
              xdg::configHome()),
      sleeper_(std::move(sleeper)) {}

std::optional<std::string> XfceScriptHost::delay(double seconds) {
    // Thunar and xfdesktop keep going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}

}  // namespace quorvel::xfce
