#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

class Localizer;
class Settings;

// What the user sees for a key combination: the desktop's own way of writing
// it ("⌥⌘G" on a Mac, "Alt+Super+G" on Linux). Log lines keep the Mac form
// of `shortcutText`, whatever the desktop.
std::string displayedShortcut(const Localizer& localizer, std::uint32_t keyCode, std::uint32_t modifiers);
// The stored hot key (with its defaults), as the user sees it.
std::string displayedHotKey(const Localizer& localizer, const Settings& settings);

}  // namespace quorvel
