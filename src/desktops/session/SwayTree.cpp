/*
 * Reads sway's JSON tree into a flat window list. swayWindows parses the answer and walks it depth
 * first, sorting each container's children by its focus list before descending, so windows are
 * appended most recently focused first. The same order makes the first real output met the one
 * whose height is kept.
 */
#include "desktops/session/SwayTree.h"

#include <algorithm>

#include "desktops/session/JsonValue.h"

namespace quorvel::session {
namespace {

// The pointers lead into the node's own arrays, so the parsed tree must outlive them. Tiled
// children come before floating ones, which decides the order among children of equal rank.
std::vector<const JsonValue*> children(const JsonValue& node) {
    std::vector<const JsonValue*> all;
    for (const char* list : {"nodes", "floating_nodes"}) {
        if (const JsonValue* items = node.member(list); items != nullptr && items->kind == JsonValue::Kind::array) {
            for (const JsonValue& child : items->items) all.push_back(&child);
        }
    }
    return all;
}

// A child's place in its parent's focus list; children never focused come after, in the tree's order.
std::size_t focusRank(const JsonValue& parent, long id) {
    const JsonValue* focus = parent.member("focus");
    if (focus == nullptr || focus->kind != JsonValue::Kind::array) return focus == nullptr ? 0 : focus->items.size();
    for (std::size_t i = 0; i < focus->items.size(); ++i) {
        if (focus->items[i].kind == JsonValue::Kind::number && static_cast<long>(focus->items[i].number) == id) return i;
    }
    // One past the last rank: with a focus list of [7, 5], child 7 ranks 0, child 5 ranks 1 and an
    // unlisted child 2.
    return focus->items.size();
}

ScreenRect rectOf(const JsonValue& node) {
    const JsonValue* rect = node.member("rect");
    if (rect == nullptr) return {};
    return {static_cast<int>(rect->integer("x")), static_cast<int>(rect->integer("y")),
            static_cast<int>(rect->integer("width")), static_cast<int>(rect->integer("height"))};
}

void walk(const JsonValue& node, SwayWindows& out) {
    std::vector<const JsonValue*> kids = children(node);
    const JsonValue* pid = node.member("pid");
    // A window is a node without children that carries a numeric pid; everything else is treated
    // as a container and descended into.
    if (kids.empty() && pid != nullptr && pid->kind == JsonValue::Kind::number) {
        X11Window window;
        window.id = static_cast<std::uint32_t>(node.integer("id"));
        window.title = node.string("name");
        window.processId = static_cast<unsigned>(pid->number);
        window.rect = rectOf(node);
        window.wmClass = node.string("app_id");
        window.wmInstance = window.wmClass;
        // XWayland windows have these properties. Their class fills in only for a missing app_id,
        // while their instance always replaces the copy of app_id set above.
        if (const JsonValue* x11 = node.member("window_properties")) {
            if (window.wmClass.empty()) window.wmClass = x11->string("class");
            window.wmInstance = x11->string("instance");
        }
        if (const JsonValue* focused = node.member("focused"); focused != nullptr && focused->boolean) {
            out.focused = window.id;
        }
        out.mostRecentFirst.push_back(std::move(window));
        return;
    }
    // "__i3" is sway's internal output for the scratchpad, not a screen. The zero test keeps the
    // first height found, and outputs are visited in focus order.
    if (node.string("type") == "output" && node.string("name") != "__i3" && out.outputHeight == 0) {
        out.outputHeight = rectOf(node).height;
    }
    // The sort has to be stable: children missing from the focus list share one rank and must keep
    // the tree's order. A child without an id is looked up as -1.
    std::stable_sort(kids.begin(), kids.end(), [&node](const JsonValue* a, const JsonValue* b) {
        return focusRank(node, a->integer("id", -1)) < focusRank(node, b->integer("id", -1));
    });
    for (const JsonValue* child : kids) walk(*child, out);
}

}  // namespace

std::optional<SwayWindows> swayWindows(std::string_view getTreeAnswer) {
    const std::optional<JsonValue> tree = parseJson(getTreeAnswer);
    // Valid JSON is not enough: the root must be an object with an id, or an answer of another
    // shape would pass for a tree without windows.
    if (!tree || tree->kind != JsonValue::Kind::object || tree->member("id") == nullptr) return std::nullopt;
    SwayWindows windows;
    walk(*tree, windows);
    return windows;
}

}  // namespace quorvel::session
