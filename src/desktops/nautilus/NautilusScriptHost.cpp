/*
 * Joins the session's services into one finder for a script, with the breadcrumb roots read once,
 * at construction.
 */
#include "desktops/nautilus/NautilusScriptHost.h"

#include <glib.h>
#include <unistd.h>

#include "desktops/common/FileManagerFinder.h"
#include "xdg/XdgPaths.h"

namespace quorvel::nautilus {

BreadcrumbRoots sessionBreadcrumbRoots() {
    gchar* system = g_get_os_info(G_OS_INFO_KEY_NAME);
    // With no system name the label stays empty, which folderFromBreadcrumbs never matches, so
    // only breadcrumbs starting at home resolve then.
    BreadcrumbRoots roots{g_get_home_dir(), g_dgettext("nautilus", "Home"), system != nullptr ? system : ""};
    g_free(system);
    return roots;
}

// Members are built in the header's order, so folders_, order_ and finder_ must stay declared
// below what they take. notice and sleeper are moved only at their last use.
NautilusScriptHost::NautilusScriptHost(finder::Sleeper sleeper, desktops::Notice notice)
    : folders_(accessibility_, sessionBreadcrumbRoots(), desktops::isFolder,
               [](const std::string& folder) { return ::access(folder.c_str(), R_OK | X_OK) == 0; }),
      order_(windows_, session::WindowingEnvironment::current(), notice),
      finder_({windows_, folders_, metadata_, bus_, std::move(notice), sleeper, &order_}, actions_,
              xdg::desktopDirectory()),
      sleeper_(std::move(sleeper)) {}

std::optional<std::string> NautilusScriptHost::delay(double seconds) {
    // GNOME Files keeps going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}


}  // namespace quorvel::nautilus
