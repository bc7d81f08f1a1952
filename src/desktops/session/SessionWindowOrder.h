#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktops/session/ProgramWindows.h"

namespace quorvel::session {

// What the session's environment says about its windowing.
struct WindowingEnvironment {
    bool x11 = false;          // DISPLAY is set
    bool wayland = false;      // WAYLAND_DISPLAY is set
    std::string swaySocket;    // SWAYSOCK: sway's IPC socket
    bool kwin = false;         // KWin's scripting interface is on the session bus (asked only without sway)

    static WindowingEnvironment current();
};

// The front-to-back order of the session the program runs in. On X11, the
// stacking order. In a Wayland session, X11 is asked first (when there is an
// XWayland display) for programs that run under XWayland, such as Caja;
// native Wayland windows are ordered by the compositor where it tells
// (sway's IPC, KWin's scripting), and elsewhere by the activation history.
// Nothing on the Wayland side needs DISPLAY. Says which source it used through `said`
// (each time; the caller's log keeps each line once).
// The Wayland compositor's own window list where it tells one: sway's when
// its socket is named, else KWin's when it is on the bus; nothing elsewhere
// (and on X11).
std::unique_ptr<WindowSystem> compositorWindows(const WindowingEnvironment& environment);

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
    std::unique_ptr<WindowSystem> compositor_;  // sway's when its socket is named, else KWin's when it runs
    // Why the compositor could not be read, once it could not: it is not asked
    // again by this order, or a hung one would hold each read up by its bound.
    std::optional<std::string> compositorFailure_;
    WindowOrder& history_;
};

}  // namespace quorvel::session
