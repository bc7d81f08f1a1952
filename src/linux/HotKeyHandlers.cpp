/*
 * Keeps handlers in a map ordered by reference, and delivers a press by walking that map
 * backwards. References only count up, so the highest key is the newest handler. Whether a handler
 * wants presses is settled once, at installation.
 */
#include "linux/HotKeyHandlers.h"

#include <algorithm>

namespace quorvel {

EventHandlerRef HotKeyHandlers::install(EventTargetRef target, EventHandlerProcPtr proc,
                                        const std::vector<EventTypeSpec>& eventTypes, void* userData) {
    const bool wantsPress = std::any_of(eventTypes.begin(), eventTypes.end(), [](const EventTypeSpec& spec) {
        return spec.eventClass == kEventClassKeyboard && spec.eventKind == kEventHotKeyPressed;
    });
    const EventHandlerRef reference = newReference();
    handlers_[reference] = Handler{target, proc, wantsPress, userData};
    return reference;
}

OSStatus HotKeyHandlers::remove(EventHandlerRef handler) {
    // Removing the same reference twice gives kUnknownReference the second time.
    return handlers_.erase(handler) ? noErr : kUnknownReference;
}

void HotKeyHandlers::deliverPress(EventTargetRef target) const {
    // Copied first: a handler may remove itself or others. The newest runs first.
    std::vector<Handler> chain;
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (it->second.target == target && it->second.wantsPress) chain.push_back(it->second);
    }
    for (const Handler& handler : chain) {
        // Any result but eventNotHandledErr, an error included, ends the delivery.
        if (handler.proc(nullptr, nullptr, handler.userData) != eventNotHandledErr) break;
    }
}

}  // namespace quorvel
