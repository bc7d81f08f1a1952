#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Text from outside (folder names above all) made safe to show: control
// characters (C0, DEL, C1) and bytes that are not UTF-8 become visible escapes
// such as "\n", "\x1B" or "\xFF", so a name cannot move a terminal's cursor,
// retitle it, or split a menu item or a line in two. Everything else, and
// every well-formed character outside the control ranges, is kept as it is.
std::string displayText(std::string_view text);

}  // namespace quorvel
