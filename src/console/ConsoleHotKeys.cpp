#include "console/ConsoleHotKeys.h"

#include <algorithm>
#include <vector>

#include "settings/HotKeyText.h"

namespace quorvel {

OSStatus ConsoleHotKeys::installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                             const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                             EventHandlerRef* outHandler) {
    const bool wantsPress = std::any_of(eventTypes.begin(), eventTypes.end(), [](const EventTypeSpec& spec) {
        return spec.eventClass == kEventClassKeyboard && spec.eventKind == kEventHotKeyPressed;
    });
    const EventHandlerRef reference = nextReference_++;
    handlers_[reference] = Handler{target, handler, wantsPress, userData};
    if (outHandler) *outHandler = reference;
    return noErr;
}

OSStatus ConsoleHotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID,
                                             EventTargetRef target, std::uint32_t, EventHotKeyRef* outHotKey) {
    const EventHotKeyRef reference = nextReference_++;
    hotKeys_[reference] = HotKey{keyCode, modifiers, target};
    if (outHotKey) *outHotKey = reference;
    return noErr;
}

OSStatus ConsoleHotKeys::unregisterEventHotKey(EventHotKeyRef hotKey) {
    return hotKeys_.erase(hotKey) ? noErr : kUnknownReference;
}

OSStatus ConsoleHotKeys::removeEventHandler(EventHandlerRef handler) {
    return handlers_.erase(handler) ? noErr : kUnknownReference;
}

std::optional<std::string> ConsoleHotKeys::registeredShortcut() const {
    if (hotKeys_.empty()) return std::nullopt;
    const HotKey& hotKey = hotKeys_.rbegin()->second;
    return shortcutText(hotKey.keyCode, hotKey.modifiers);
}

bool ConsoleHotKeys::pressRegistered() {
    if (hotKeys_.empty()) return false;
    const EventTargetRef target = hotKeys_.rbegin()->second.target;
    // Copied first: a handler may remove itself or others. The newest runs first.
    std::vector<Handler> chain;
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (it->second.target == target && it->second.wantsPress) chain.push_back(it->second);
    }
    for (const Handler& handler : chain) {
        if (handler.proc(nullptr, nullptr, handler.userData) != eventNotHandledErr) break;
    }
    return true;
}

}  // namespace quorvel
