/*
 * Names the key code and lets the localizer join that name with the modifiers; the stored hot key
 * takes the same path as any other combination.
 */
#include "hotkey/ShortcutDisplay.h"

#include "platform/Localizer.h"
#include "settings/HotKeyText.h"
#include "settings/Settings.h"

namespace quorvel {

std::string displayedShortcut(const Localizer& localizer, std::uint32_t keyCode, std::uint32_t modifiers) {
    return localizer.keyCombinationText(modifiers, keyName(keyCode));
}

std::string displayedHotKey(const Localizer& localizer, const Settings& settings) {
    return displayedShortcut(localizer, settings.customHotKeyCode(), settings.customHotKeyModifiers());
}

}  // namespace quorvel
