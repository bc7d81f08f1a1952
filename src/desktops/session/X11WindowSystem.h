#pragma once

#include <memory>

#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// The X display named by DISPLAY, through xcb and EWMH: the stacking order,
// each window's process and place, the active window, and a window brought
// to the front as a pager asks for it. One connection per object.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    Expected<int> screenHeight() override;
    std::optional<PlatformError> bringToFront(std::uint32_t window) override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace quorvel::session
