#pragma once

#include <string>

namespace quorvel::integration {

// The items each pane of the process's Dolphin windows shows, in the order it shows them, as the
// accessibility bus lists them: one line per pane, left to right ("581 mango lemon kiwi").
std::string dolphinItemsShown(const std::string& processId);

}  // namespace quorvel::integration
