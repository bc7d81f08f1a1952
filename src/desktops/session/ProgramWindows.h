#pragma once

#include <string>
#include <vector>

#include "desktops/session/Accessibility.h"
#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// A window of one program, seen both ways: the window system for its id and
// its place in the front-to-back order, the accessibility bus for what it
// shows and its controls. On X11 the id is the X11 window's; a Wayland
// compositor's windows have ids of the compositor's (sway's container ids),
// or of the order source that only saw them on the accessibility bus.
struct ProgramWindow {
    X11Window x11;
    AccessibleWindow accessible;
};

// The program's accessible windows, each paired with the window of the same
// process and title that lies nearest to it, the top of the stack first.
// Where places can't tell twins apart (a Wayland window does not know where
// it is), the active accessible window goes with the process's top window.
// A window of another process is never taken, however it is named or
// classed; an accessible window without a window-system one is left out.
std::vector<ProgramWindow> pairTopFirst(const std::vector<X11Window>& stackTopFirst,
                                        const std::vector<AccessibleWindow>& accessible, unsigned processId);

// What an order source made of a program's accessible windows.
struct OrderedWindows {
    std::vector<ProgramWindow> topFirst;
    // The program's windows that the window system lists and no accessible
    // window matched: when nothing matched, they say why none were found.
    std::vector<X11Window> unmatched;
    std::string source;  // where the order came from, for people: "the X11 stacking order"
};

// Puts a program's accessible windows in front-to-back order.
class WindowOrder {
public:
    virtual ~WindowOrder() = default;
    virtual Expected<OrderedWindows> topFirst(const std::vector<AccessibleWindow>& accessible, unsigned processId) = 0;
};

// The order a window system keeps itself: X11's stacking order, or sway's
// most-recently-focused order.
class SystemWindowOrder final : public WindowOrder {
public:
    SystemWindowOrder(WindowSystem& windows, std::string source) : windows_(windows), source_(std::move(source)) {}
    Expected<OrderedWindows> topFirst(const std::vector<AccessibleWindow>& accessible, unsigned processId) override;

private:
    WindowSystem& windows_;
    std::string source_;
};

}  // namespace quorvel::session
