#pragma once

#include <cstdint>
#include <optional>

namespace quorvel {

// Translations between macOS virtual key codes and what the desktop gives us.
// One table holds every key a shortcut may use: the shortcut-text keys plus
// Return, Tab, Escape, Delete, the arrows and F1-F12.

// The X11 keysym for a virtual key code, or nothing for a key we do not know.
std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t keyCode);
// Carbon modifier bits (cmdKey, optionKey, controlKey, shiftKey) as an X11
// modifier mask: Command is Super (Mod4), Option is Alt (Mod1).
std::uint16_t x11ModifiersForCarbon(std::uint32_t modifiers);
// The virtual key code for a Qt key (Qt::Key value), or nothing. Shifted
// symbols of a US keyboard ("!", "@", ...) count as their unshifted keys,
// since the recorder wants the key, not the character.
std::optional<std::uint16_t> keyCodeForQtKey(int qtKey);
// Qt keyboard modifiers as NSEvent-style flags: Super is Command, Alt Option.
std::uint64_t eventFlagsForQtModifiers(unsigned qtModifiers);

}  // namespace quorvel
