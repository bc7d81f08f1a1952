#pragma once

#include <vector>

#include "platform/WindowHost.h"

namespace quorvel {

// The buttons of a row as a window's constraints place them, left to right:
// first those held to the content's leading edge, then the rest in the order
// given, then the chain that ends at the trailing edge (each button whose
// trailing edge is held to the next one's leading edge comes just before it).
// Every button appears once; the constraints only move them.
struct ButtonRow {
    std::vector<ViewId> leading;
    std::vector<ViewId> trailing;
};
ButtonRow buttonRow(const std::vector<ViewId>& buttons, const std::vector<LayoutConstraint>& constraints);

}  // namespace quorvel
