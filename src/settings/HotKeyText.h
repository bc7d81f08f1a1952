#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quorvel {

// The Carbon modifier bits in which the hot key is stored and registered.
inline constexpr std::uint32_t kCmdKeyMask = 0x0100;
inline constexpr std::uint32_t kShiftKeyMask = 0x0200;
inline constexpr std::uint32_t kOptionKeyMask = 0x0800;
inline constexpr std::uint32_t kControlKeyMask = 0x1000;

inline constexpr std::uint32_t kDefaultHotKeyCode = 5;         // the G key
inline constexpr std::uint32_t kDefaultHotKeyModifiers = 0x0900;  // Option + Command

// Virtual key code → the text that stands for the key (US ANSI layout).
const std::map<std::uint32_t, std::string>& keyNameTable();
// The table's text for the code, or "?".
std::string keyName(std::uint32_t keyCode);
// "⌃⌥⇧⌘" in that order for the bits present, then the key's name.
std::string modifierSymbols(std::uint32_t modifiers);
std::string shortcutText(std::uint32_t keyCode, std::uint32_t modifiers);

}  // namespace quorvel
