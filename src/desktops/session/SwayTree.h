#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// The windows in sway's tree (its IPC's get_tree answer), the most recently
// focused first: each container's "focus" list names its children from the
// most recently focused on, and the windows are read walking the tree in
// that order. A window's id is sway's container id; its class is the Wayland
// app_id, or the X11 class of an XWayland window. Nothing when the answer is
// not a tree.
struct SwayWindows {
    std::vector<X11Window> mostRecentFirst;
    std::uint32_t focused = 0;  // the container with the focus; 0 when no window has it
    int outputHeight = 0;       // of the most recently focused output
};
std::optional<SwayWindows> swayWindows(std::string_view getTreeAnswer);

}  // namespace quorvel::session
