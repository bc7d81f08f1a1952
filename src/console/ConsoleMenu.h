#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Menu.h"

namespace quorvel {

class TerminalInput;

// Shows a menu model in the terminal: items numbered, "✓" for items whose
// state is on, "▸" for submenus, separators as lines. A number chooses an
// item (entering its submenu, or closing the menu and sending the item's
// action to its target); "b" goes back up, "q" or Escape closes. The menu is
// kept for as long as it is shown, whatever its owner does with it meanwhile.
class ConsoleTexts;

class ConsoleMenu {
public:
    ConsoleMenu(TerminalInput& input, std::shared_ptr<const ConsoleTexts> texts);
    ~ConsoleMenu();

    void open(std::shared_ptr<const Menu> menu);
    bool isOpen() const { return handlerId_.has_value(); }

    // Whether choosing the item does anything: a submenu, or an action that
    // has a receiver (or, when the menu does not enable items itself, is enabled).
    static bool isSelectable(const Menu& menu, const MenuItem& item);
    // The lines that show the menu's items.
    std::vector<std::string> render(const Menu& menu) const;
    // The item number a typed line names (up to four digits), or nothing.
    static std::optional<std::size_t> parseItemNumber(const std::string& text);
    // "Ctrl+Q" for an item's key equivalent, or empty. Linux menus take Ctrl
    // where a Mac's take Command (and Super where they take Control).
    std::string keyEquivalentText(const MenuItem& item) const;

private:
    void handle(const std::string& line);
    void show() const;
    void close();

    TerminalInput& input_;
    std::shared_ptr<const ConsoleTexts> texts_;
    std::vector<std::shared_ptr<const Menu>> levels_;
    std::optional<int> handlerId_;
};

}  // namespace quorvel
