#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel::xfce {

// A top-level window as the X server lists it.
struct X11Window {
    std::uint32_t id = 0;
    std::string wmClass;  // the class half of WM_CLASS, such as "Thunar"
    std::string title;    // _NET_WM_NAME, else WM_NAME
    std::string wmInstance{};  // the instance half of WM_CLASS, such as "desktop_window"
};

// The X11 display: the stacking order, focus and keystrokes.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Managed windows, the top of the stack first.
    virtual Expected<std::vector<X11Window>> windowsTopFirst() = 0;
    // The active window; 0 when there is none.
    virtual Expected<std::uint32_t> activeWindow() = 0;
    // Asks the window manager to raise and focus the window, and waits until it did.
    virtual std::optional<PlatformError> focus(std::uint32_t window) = 0;
    // Types a key combination such as "alt+Up" into the focused window.
    virtual std::optional<PlatformError> pressKey(const std::string& combination) = 0;
    // Waits a little while for the window's title to become this one; false when it did not.
    virtual bool waitForTitle(std::uint32_t window, const std::string& title) = 0;
    // The height of the screen in pixels.
    virtual Expected<int> screenHeight() = 0;
};

// GIO's per-file metadata, kept by the metadata service.
class FolderMetadata {
public:
    virtual ~FolderMetadata() = default;
    virtual Expected<std::optional<std::string>> get(const std::string& folder, const std::string& key) = 0;
    virtual std::optional<PlatformError> set(const std::string& folder, const std::string& key,
                                             const std::string& value) = 0;
    // Tells those who watch the folder that its attributes changed, without
    // changing its times, so that a file manager reads its metadata again.
    virtual std::optional<PlatformError> announceChange(const std::string& folder) = 0;
};

// The session bus: Xfce's settings daemon and the file manager.
class XfceBus {
public:
    virtual ~XfceBus() = default;
    virtual std::optional<PlatformError> setXfconfBool(const std::string& channel, const std::string& property,
                                                       bool value) = 0;
    virtual std::optional<PlatformError> setXfconfInt(const std::string& channel, const std::string& property,
                                                      int value) = 0;
    // Nothing when the property is not set.
    virtual Expected<std::optional<int>> xfconfInt(const std::string& channel, const std::string& property) = 0;
    // Asks Thunar for a new window on the folder.
    virtual std::optional<PlatformError> displayFolder(const std::string& folder) = 0;
    virtual bool nameHasOwner(const std::string& name) = 0;
    // An error unless the program owning the name answers within a couple of
    // seconds (a stopped or hung Thunar would take keystrokes and never show them).
    virtual std::optional<PlatformError> ping(const std::string& name) = 0;
};

}  // namespace quorvel::xfce
