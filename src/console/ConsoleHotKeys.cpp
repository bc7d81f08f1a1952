/*
 * Keeps the registered hot keys and lets the terminal press one of them. Hot keys live in hotKeys_
 * and handlers in handlers_, which also hands out the hot keys' references. A press joins the two:
 * the hot key supplies the target, and handlers_ delivers to it.
 */
#include "console/ConsoleHotKeys.h"

#include <vector>

#include "console/ConsoleTexts.h"
#include "settings/HotKeyText.h"

namespace quorvel {

OSStatus ConsoleHotKeys::installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                             const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                             EventHandlerRef* outHandler) {
    const EventHandlerRef reference = handlers_.install(target, handler, eventTypes, userData);
    if (outHandler) *outHandler = reference;
    return noErr;
}

OSStatus ConsoleHotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID,
                                             EventTargetRef target, std::uint32_t, EventHotKeyRef* outHotKey) {
    const EventHotKeyRef reference = handlers_.newReference();
    hotKeys_[reference] = HotKey{keyCode, modifiers, target};
    if (outHotKey) *outHotKey = reference;
    return noErr;
}

OSStatus ConsoleHotKeys::unregisterEventHotKey(EventHotKeyRef hotKey) {
    // Erasing answers how many entries went, so an unknown or already unregistered reference gives
    // kUnknownReference.
    return hotKeys_.erase(hotKey) ? noErr : kUnknownReference;
}

OSStatus ConsoleHotKeys::removeEventHandler(EventHandlerRef handler) {
    return handlers_.remove(handler);
}

std::optional<std::string> ConsoleHotKeys::registeredShortcut(const ConsoleTexts& texts) const {
    if (hotKeys_.empty()) return std::nullopt;
    // The map is ordered by reference, so of several hot keys the one with the highest reference
    // is shown. pressRegistered picks the same entry, and the two must stay in step.
    const HotKey& hotKey = hotKeys_.rbegin()->second;
    return texts.keyCombination(hotKey.modifiers, keyName(hotKey.keyCode));
}

bool ConsoleHotKeys::pressRegistered() {
    if (hotKeys_.empty()) return false;
    handlers_.deliverPress(hotKeys_.rbegin()->second.target);
    return true;
}

}  // namespace quorvel
