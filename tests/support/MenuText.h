#pragma once

#include <string>
#include <vector>

#include "platform/Menu.h"

namespace quorvel::test {

// A menu as lines a test can compare whole, e.g.
//   "⏸ Auto-Align: Off action=toggleTimer"
//   "| Name [on] action=changeSortType: obj=name"
// Each submenu level adds "| " in front; a separator reads "-----".
// Attributes appear only when they differ from an item's defaults.
std::vector<std::string> renderMenu(const Menu& menu);

// Every item of the menu and its submenus, depth first, in menu order.
std::vector<const MenuItem*> allItems(const Menu& menu);

}  // namespace quorvel::test
