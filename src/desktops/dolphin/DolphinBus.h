#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel::dolphin {

inline constexpr const char* kDolphinBusPrefix = "org.kde.dolphin-";
inline constexpr const char* kDolphinClass = "dolphin";

// One Dolphin window on the session bus: "/dolphin/Dolphin_N" of the
// service "org.kde.dolphin-PID", and the X11 window it draws (on Qt's
// Wayland platform, an id of Qt's own that names no window here).
struct DolphinWindow {
    std::string service;
    std::string path;
    std::uint32_t x11Id = 0;
};

// What Dolphin answers over the session bus, for each of its running processes.
class DolphinBus {
public:
    virtual ~DolphinBus() = default;
    // Every window of every running Dolphin, in no particular order.
    virtual Expected<std::vector<DolphinWindow>> windows() = 0;
    // Whether the window shows the URL in one of its views.
    virtual Expected<bool> isUrlOpen(const DolphinWindow& window, const std::string& uri) = 0;
    // Triggers one of the window's actions, as its menu would.
    virtual std::optional<PlatformError> activateAction(const DolphinWindow& window, const std::string& action) = 0;
    // Asks the window to show the folder (Dolphin opens it in a new tab).
    virtual std::optional<PlatformError> openDirectory(const DolphinWindow& window, const std::string& uri) = 0;
    // The window's caption, as its title shows it before " — Dolphin" (its QWidget windowTitle).
    virtual Expected<std::string> caption(const DolphinWindow& window) {
        (void)window;
        return PlatformError::withMessage("This Dolphin can't tell its windows' captions.");
    }
};

}  // namespace quorvel::dolphin
