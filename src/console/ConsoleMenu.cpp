/*
 * Walks the user through a menu one typed line at a time. Opening pushes a handler onto the
 * terminal input and starts levels_ with the top menu; a submenu that is entered goes to the back,
 * and the back is the level that is shown and that answers the next line. render and handle count
 * the items separately, both by isSelectable, which is what makes the numbers on the screen match
 * the typed ones.
 */
#include "console/ConsoleMenu.h"

#include <algorithm>
#include <cctype>

#include "console/TerminalInput.h"
#include "console/ConsoleTexts.h"
#include "platform/DisplayText.h"
#include "platform/HotKeyService.h"

namespace quorvel {

std::optional<std::size_t> ConsoleMenu::parseItemNumber(const std::string& text) {
    // At most four digits keep std::stoul within range, so it cannot throw. "0012" gives 12 and
    // "12345" gives nothing; "0" gives 0, which matches no item, as handle counts from 1.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(text));
}

ConsoleMenu::ConsoleMenu(TerminalInput& input, std::shared_ptr<const ConsoleTexts> texts)
    : input_(input), texts_(std::move(texts)) {}

ConsoleMenu::~ConsoleMenu() {
    if (handlerId_) input_.pop(*handlerId_);
}

bool ConsoleMenu::isSelectable(const Menu& menu, const MenuItem& item) {
    if (item.isSeparator) return false;
    // A submenu follows its own enabled flag even when the menu enables its items automatically;
    // the target only matters for items with an action.
    if (item.submenu) return item.enabled;
    if (item.action.empty()) return false;
    return menu.autoenablesItems ? !item.target.expired() : item.enabled;
}

std::string ConsoleMenu::keyEquivalentText(const MenuItem& item) const {
    if (item.keyEquivalent.empty()) return {};
    const auto flags = item.keyEquivalentModifierMask;
    std::uint32_t mask = 0;
    // Command and Shift with "q" become controlKey and shiftKey with "Q".
    if (flags & kEventModifierFlagCommand) mask |= controlKey;
    if (flags & kEventModifierFlagControl) mask |= cmdKey;
    if (flags & kEventModifierFlagOption) mask |= optionKey;
    if (flags & kEventModifierFlagShift) mask |= shiftKey;
    std::string key = item.keyEquivalent;
    if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return texts_->keyCombination(mask, key);
}

std::vector<std::string> ConsoleMenu::render(const Menu& menu) const {
    std::vector<std::string> lines;
    int number = 0;
    for (const MenuItem& item : menu.items) {
        if (item.isSeparator) {
            lines.push_back("     \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500");
            continue;
        }
        std::string line;
        if (isSelectable(menu, item)) {
            const std::string label = std::to_string(++number);
            line = std::string(label.size() < 3 ? 3 - label.size() : 0, ' ') + label + " ";
        } else {
            line = "  - ";
        }
        line += item.state == kControlStateOn ? "\u2713 " : "  ";
        line += displayText(item.title);
        if (item.submenu) line += "  \u25B8";
        if (const std::string keys = keyEquivalentText(item); !keys.empty()) line += "   " + keys;
        lines.push_back(line);
    }
    return lines;
}

void ConsoleMenu::open(std::shared_ptr<const Menu> menu) {
    if (!menu) return;
    // An open menu is closed first, or its handler would stay on the input with its id
    // overwritten.
    if (handlerId_) close();
    levels_ = {std::move(menu)};
    handlerId_ = input_.push({[this](const std::string& line) { handle(line); }, [this] { show(); }});
    show();
}

void ConsoleMenu::show() const {
    if (levels_.empty()) return;
    const bool top = levels_.size() == 1;
    printLine("\u2500\u2500 " + (*texts_)(top ? "console.menu.title" : "console.menu.submenu") + " \u2500\u2500");
    for (const std::string& line : render(*levels_.back())) printLine(line);
    printLine((*texts_)(top ? "console.menu.choose" : "console.menu.choose_in_submenu"));
}

void ConsoleMenu::close() {
    levels_.clear();
    if (!handlerId_) return;
    const int id = *handlerId_;
    // The id is cleared before the pop, so isOpen already answers false for anything the pop sets
    // off.
    handlerId_.reset();
    input_.pop(id);
}

void ConsoleMenu::handle(const std::string& line) {
    if (levels_.empty()) return;
    if (line == "q" || line == "Q" || line == "\x1b") {
        close();
        return;
    }
    if (line == "b" || line == "B") {
        if (levels_.size() > 1) {
            levels_.pop_back();
            show();
        } else {
            close();
        }
        return;
    }
    const auto number = parseItemNumber(line);
    const Menu& menu = *levels_.back();
    std::size_t counted = 0;
    for (const MenuItem& item : menu.items) {
        // The order of the tests matters: counted moves on only for a selectable item. With Open,
        // a separator, a disabled item and Quit, "2" chooses Quit. A line that is no number skips
        // every item and falls through to the message below.
        if (!isSelectable(menu, item) || !number || ++counted != *number) continue;
        if (item.submenu) {
            levels_.push_back(item.submenu);
            show();
            return;
        }
        // The menu goes away before its action runs, as a menu does; the item
        // is a copy, for the menu it lives in may be released on the way.
        const MenuItem chosen = item;
        close();
        // The target is held weakly; if it is gone by now, the menu has closed and no action is
        // sent.
        if (const auto target = chosen.target.lock()) target->performAction(chosen);
        return;
    }
    if (!line.empty()) printLine((*texts_)("console.menu.no_item", {displayText(line)}));
    show();
}

}  // namespace quorvel
