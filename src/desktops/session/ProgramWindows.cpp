/*
 * Matches the window system's view of a program's windows with the accessibility bus's view, and
 * returns the pairs in stacking order. pairTopFirst scores every pair of equal title and takes the
 * best ones first, using each window once. SystemWindowOrder::topFirst feeds it the current stack
 * and then gathers the program's windows that found no partner.
 */
#include "desktops/session/ProgramWindows.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace quorvel::session {
namespace {

// Sums the differences in position and size: (0, 0, 800, 600) and (10, 5, 800, 590) are 10 + 5 + 0
// + 10 = 25 apart. Widening to long before subtracting keeps far-apart int values from overflowing
// where long is wider.
long distance(const ScreenRect& a, const ScreenRect& b) {
    return std::labs(long{a.x} - b.x) + std::labs(long{a.y} - b.y) + std::labs(long{a.width} - b.width) +
           std::labs(long{a.height} - b.height);
}

}  // namespace

std::vector<ProgramWindow> pairTopFirst(const std::vector<X11Window>& stackTopFirst,
                                        const std::vector<AccessibleWindow>& accessible, unsigned processId) {
    // Every possible pair, nearest first; windows with the same title are told apart by where they are,
    // and where that can't tell them apart, by which one is active.
    std::vector<std::tuple<long, bool, std::size_t, std::size_t>> pairs;
    // The stack's size stands for "not found yet"; the first window of the process replaces it.
    std::size_t top = stackTopFirst.size();
    for (std::size_t x = 0; x < stackTopFirst.size(); ++x) {
        const X11Window& window = stackTopFirst[x];
        if (processId == 0 || window.processId != processId) continue;
        if (top == stackTopFirst.size()) top = x;
        for (std::size_t a = 0; a < accessible.size(); ++a) {
            if (accessible[a].title == window.title) {
                // The flag is false, and so sorts first, when both are the foremost or neither is.
                // For twins at equal distance with the second accessible one active, top with
                // second and lower with first are false, so those two pairs win.
                pairs.emplace_back(distance(window.rect, accessible[a].rect), (x == top) != accessible[a].active, x, a);
            }
        }
    }
    // Being stable, the sort leaves full ties in the order they were built: the higher window with
    // the earlier accessible one.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& p, const auto& q) {
        return std::tie(std::get<0>(p), std::get<1>(p)) < std::tie(std::get<0>(q), std::get<1>(q));
    });
    std::vector<const AccessibleWindow*> paired(stackTopFirst.size(), nullptr);
    std::vector<bool> taken(accessible.size(), false);
    for (const auto& [gap, otherThanActive, x, a] : pairs) {
        // The nearest pair has already claimed its two windows, so later pairs naming either are
        // passed over.
        if (paired[x] != nullptr || taken[a]) continue;
        paired[x] = &accessible[a];
        taken[a] = true;
    }
    std::vector<ProgramWindow> windows;
    // The pairs were chosen by distance; walking the stack again brings back the front-to-back
    // order.
    for (std::size_t x = 0; x < stackTopFirst.size(); ++x) {
        if (paired[x] != nullptr) windows.push_back({stackTopFirst[x], *paired[x]});
    }
    return windows;
}

Expected<OrderedWindows> SystemWindowOrder::topFirst(const std::vector<AccessibleWindow>& accessible,
                                                     unsigned processId) {
    auto stack = windows_.windowsTopFirst();
    if (!stack) return stack.error();
    OrderedWindows ordered;
    ordered.source = source_;
    ordered.topFirst = pairTopFirst(*stack, accessible, processId);
    for (const X11Window& window : *stack) {
        if (processId == 0 || window.processId != processId) continue;
        // Compared by window id, since titles may repeat within a program.
        const bool matched = std::any_of(ordered.topFirst.begin(), ordered.topFirst.end(),
                                         [&window](const ProgramWindow& w) { return w.x11.id == window.id; });
        if (!matched) ordered.unmatched.push_back(window);
    }
    return ordered;
}

}  // namespace quorvel::session
