#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"
#include "platform/PlatformError.h"

namespace quorvel::session {

// A top-level window as the X server lists it.
struct X11Window {
    std::uint32_t id = 0;
    std::string wmClass;  // the class half of WM_CLASS, such as "Thunar"
    std::string title;    // _NET_WM_NAME, else WM_NAME
    std::string wmInstance{};  // the instance half of WM_CLASS, such as "desktop_window"
    unsigned processId = 0;    // _NET_WM_PID; 0 when the window does not say
    ScreenRect rect{};         // on the screen, the window manager's frame included
};

// The X11 display as a window manager keeps it: the stacking order and the
// active window. Nothing here types; only bringToFront changes what the user
// sees, and it is asked only when the user asked to see that window.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Managed windows, the top of the stack first.
    virtual Expected<std::vector<X11Window>> windowsTopFirst() = 0;
    // The active window; 0 when there is none.
    virtual Expected<std::uint32_t> activeWindow() = 0;
    // The height of the screen in pixels.
    virtual Expected<int> screenHeight() = 0;
    // Asks the window manager to make the window the active one, on top, as a
    // pager does when the user picks a window; an error unless it became so.
    virtual std::optional<PlatformError> bringToFront(std::uint32_t window) {
        (void)window;
        return PlatformError::withMessage("This session's windows can't be brought to the front from here.");
    }
};

// GIO's per-file metadata, kept by the metadata service.
class FolderMetadata {
public:
    virtual ~FolderMetadata() = default;
    virtual Expected<std::optional<std::string>> get(const std::string& folder, const std::string& key) = 0;
    virtual std::optional<PlatformError> set(const std::string& folder, const std::string& key,
                                             const std::string& value) = 0;
    // Tells those who watch the folder that its attributes changed, without
    // changing its times, so that a file manager reads its metadata again;
    // returns at once: the file manager hears of it on its own main loop.
    virtual std::optional<PlatformError> announceChange(const std::string& folder) = 0;
};

}  // namespace quorvel::session
