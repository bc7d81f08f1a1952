#pragma once

#include <memory>

#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// The X display named by DISPLAY, through xcb: EWMH for the stacking order
// and focus, XTest for keystrokes. One connection per object.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    Expected<std::vector<X11Window>> windowsTopFirst() override;
    Expected<std::uint32_t> activeWindow() override;
    std::optional<PlatformError> focus(std::uint32_t window) override;
    std::optional<PlatformError> pressKey(const std::string& combination) override;
    bool waitForTitle(std::uint32_t window, const std::string& title) override;
    Expected<int> screenHeight() override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace quorvel::session
