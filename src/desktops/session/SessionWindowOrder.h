#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktops/session/ProgramWindows.h"

namespace quorvel::session {

// What the session's environment says about its windowing.
struct WindowingEnvironment {
    bool x11 = false;          // DISPLAY is set
    bool wayland = false;      // WAYLAND_DISPLAY is set
    std::string swaySocket;    // SWAYSOCK: sway's IPC socket

    static WindowingEnvironment current();
};

// The front-to-back order of the session the program runs in. On X11, the
// stacking order. In a Wayland session, X11 is asked first (when there is an
// XWayland display) for programs that run under XWayland, such as Caja;
// native Wayland windows are ordered by the compositor where it tells
// (sway's IPC), and elsewhere by the activation history. Nothing on the
// Wayland side needs DISPLAY. Says which source it used through `said`
// (each time; the caller's log keeps each line once).
class SessionWindowOrder final : public WindowOrder {
public:
    using Say = std::function<void(const std::string&)>;
    SessionWindowOrder(WindowSystem& x11, WindowingEnvironment environment, Say said,
                       std::unique_ptr<WindowSystem> compositor = nullptr,
                       WindowOrder& history = sharedHistory());

    Expected<OrderedWindows> topFirst(const std::vector<AccessibleWindow>& accessible, unsigned processId) override;

private:
    static WindowOrder& sharedHistory();
    void say(const std::string& line) const;

    WindowSystem& x11_;
    WindowingEnvironment environment_;
    Say said_;
    std::unique_ptr<WindowSystem> compositor_;  // sway's, when its socket is named
    WindowOrder& history_;
};

}  // namespace quorvel::session
