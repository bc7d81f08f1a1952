/*
 * Works out the left-to-right order of a row of buttons from layout constraints. One pass finds
 * the buttons held to the leading edge and the first one held to the trailing edge; the chain then
 * grows leftwards from that one and is reversed when appended.
 */
#include "platform/ButtonOrder.h"

#include <algorithm>

namespace quorvel {
namespace {

bool contains(const std::vector<ViewId>& views, ViewId view) {
    return std::find(views.begin(), views.end(), view) != views.end();
}

}  // namespace

ButtonRow buttonRow(const std::vector<ViewId>& buttons, const std::vector<LayoutConstraint>& constraints) {
    using A = LayoutAnchor;
    ButtonRow row;
    std::vector<ViewId> chain;  // right to left
    for (const LayoutConstraint& c : constraints) {
        if (!contains(buttons, c.firstItem) || c.secondItem != kContentView) continue;
        if (c.firstAnchor == A::leading && c.secondAnchor == A::leading && !contains(row.leading, c.firstItem)) {
            row.leading.push_back(c.firstItem);
        } else if (c.firstAnchor == A::trailing && c.secondAnchor == A::trailing && chain.empty()) {
            chain.push_back(c.firstItem);
        }
    }
    // Walk the chain leftwards: who sits just before the button at its head?
    for (bool grew = !chain.empty(); grew;) {
        grew = false;
        // Each round looks for the left neighbour of chain.back(), so the scan starts over after
        // an addition; buttons already placed are refused, which ends a circular chain.
        for (const LayoutConstraint& c : constraints) {
            if (c.firstAnchor == A::trailing && c.secondAnchor == A::leading && c.secondItem == chain.back() &&
                contains(buttons, c.firstItem) && !contains(chain, c.firstItem) && !contains(row.leading, c.firstItem)) {
                chain.push_back(c.firstItem);
                grew = true;
                break;
            }
        }
    }
    for (const ViewId button : buttons) {
        if (!contains(row.leading, button) && !contains(chain, button)) row.trailing.push_back(button);
    }
    // A chain gathered from the right as OK, Cancel is added as Cancel, OK.
    row.trailing.insert(row.trailing.end(), chain.rbegin(), chain.rend());
    return row;
}

}  // namespace quorvel
