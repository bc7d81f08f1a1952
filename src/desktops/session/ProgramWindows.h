#pragma once

#include <vector>

#include "desktops/session/Accessibility.h"
#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// A window of one program, seen both ways: X11 for its id and its place in
// the stacking order, the accessibility bus for what it shows and its
// controls.
struct ProgramWindow {
    X11Window x11;
    AccessibleWindow accessible;
};

// The program's accessible windows, each paired with the X11 window of the
// same process and title that lies nearest to it, the top of the stack
// first. A window of another process is never taken, however it is named or
// classed; an accessible window without an X11 one is left out.
std::vector<ProgramWindow> pairTopFirst(const std::vector<X11Window>& stackTopFirst,
                                        const std::vector<AccessibleWindow>& accessible, unsigned processId);

}  // namespace quorvel::session
