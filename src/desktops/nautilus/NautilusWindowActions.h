#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktops/session/SessionServices.h"
#include "platform/PlatformError.h"

namespace quorvel::nautilus {

// GNOME Files' windows as its own process exports them on the session bus:
// each at /org/gnome/Nautilus/window/N with its actions (org.gtk.Actions).
// Under X11 each window names its own N in a property of its X window; with
// no X11 only GNOME Files' list of the folders each N shows tells them apart.
class NautilusWindowActions {
public:
    virtual ~NautilusWindowActions() = default;
    // The object path that the X window names for itself, when it names one
    // and belongs to the program behind GNOME Files' bus name.
    virtual std::optional<std::string> objectPathOf(const session::X11Window& window) = 0;
    // The local folders each window's tabs show, by the window's object path,
    // as GNOME Files publishes them for docks (OpenWindowsWithLocations of
    // its org.freedesktop.FileManager1 object, exported on its own connection
    // also while another program holds that name). An error when it publishes none.
    virtual Expected<std::map<std::string, std::vector<std::string>>> foldersByWindow() = 0;
    // Every window's object path the program exports now.
    virtual Expected<std::vector<std::string>> windowPaths() = 0;
    // Activates one of the window's actions ("reload"), as its own menu would.
    virtual std::optional<PlatformError> activate(const std::string& windowPath, const std::string& action) = 0;
    // Makes every open view take its folder's sort from the folder's metadata
    // again, in place: GNOME Files does so whenever one of its sort
    // preferences changes, so one is changed and put back as it was. A view
    // reads the metadata GNOME Files last read for its folder. An error
    // where that can't be done (GNOME Files' preferences not installed, or
    // locked).
    virtual std::optional<PlatformError> retakeSorts() = 0;
};

}  // namespace quorvel::nautilus
