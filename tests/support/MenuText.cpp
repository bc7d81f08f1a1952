/*
 * Flattens a menu tree for tests, either into text lines or into a list of item pointers. Both
 * walks recurse the same way, with an item placed before the contents of its submenu, so line n of
 * renderMenu describes entry n of allItems.
 */
#include "support/MenuText.h"

#include <sstream>

#include "settings/SortType.h"
#include "settings/TimerAlignMode.h"

namespace quorvel::test {
namespace {

std::string representedText(const std::any& object) {
    // The pointer form of any_cast gives null on any other type, and the match is exact: an int
    // falls through to the type name below.
    if (const auto* seconds = std::any_cast<double>(&object)) {
        std::ostringstream out;
        // A stream drops trailing zeros, so 300.0 reads "300" where std::to_string would give
        // "300.000000".
        out << *seconds;
        return out.str();
    }
    if (const auto* sortType = std::any_cast<SortType>(&object)) return std::string(sortType->rawValue());
    if (const auto* mode = std::any_cast<TimerAlignMode>(&object)) return std::string(mode->rawValue());
    return std::string("<") + object.type().name() + ">";
}

std::string itemLine(const MenuItem& item) {
    // A separator's other attributes are left out.
    if (item.isSeparator) return "-----";
    std::string line = item.title;
    if (item.state == kControlStateOn) {
        line += " [on]";
    } else if (item.state != kControlStateOff) {
        line += " [state=" + std::to_string(item.state) + "]";
    }
    if (!item.action.empty()) line += " action=" + item.action;
    if (item.tag != 0) line += " tag=" + std::to_string(item.tag);
    if (item.representedObject.has_value()) line += " obj=" + representedText(item.representedObject);
    if (!item.keyEquivalent.empty()) line += " key=" + item.keyEquivalent;
    // Command alone is the default mask, so an item with no modifiers does show a mask.
    if (item.keyEquivalentModifierMask != kEventModifierFlagCommand) {
        line += " mask=" + std::to_string(item.keyEquivalentModifierMask);
    }
    if (!item.enabled) line += " disabled";
    return line;
}

void render(const Menu& menu, const std::string& indent, std::vector<std::string>& lines) {
    for (const MenuItem& item : menu.items) {
        lines.push_back(indent + itemLine(item));
        if (item.submenu) render(*item.submenu, indent + "| ", lines);
    }
}

void collect(const Menu& menu, std::vector<const MenuItem*>& items) {
    for (const MenuItem& item : menu.items) {
        // These point into the menu's own items, so the menu must outlive the list and stay
        // unchanged.
        items.push_back(&item);
        if (item.submenu) collect(*item.submenu, items);
    }
}

}  // namespace

std::vector<std::string> renderMenu(const Menu& menu) {
    std::vector<std::string> lines;
    render(menu, "", lines);
    return lines;
}

std::vector<const MenuItem*> allItems(const Menu& menu) {
    std::vector<const MenuItem*> items;
    collect(menu, items);
    return items;
}

}  // namespace quorvel::test
