#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktops/session/SessionServices.h"
#include "platform/PlatformError.h"

namespace quorvel::nautilus {

// GNOME Files' windows as its own process exports them on the session bus:
// each at /org/gnome/Nautilus/window/N with its actions (org.gtk.Actions).
// Which N a window is, is not said on the bus; under X11 each window names
// its own N in a property of its X window.
class NautilusWindowActions {
public:
    virtual ~NautilusWindowActions() = default;
    // The object path that the X window names for itself, when it names one
    // and belongs to the program behind GNOME Files' bus name.
    virtual std::optional<std::string> objectPathOf(const session::X11Window& window) = 0;
    // Every window's object path the program exports now.
    virtual Expected<std::vector<std::string>> windowPaths() = 0;
    // Activates one of the window's actions ("reload"), as its own menu would.
    virtual std::optional<PlatformError> activate(const std::string& windowPath, const std::string& action) = 0;
};

}  // namespace quorvel::nautilus
