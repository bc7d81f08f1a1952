/*
 * Keeps installed handlers and registered hot keys in two maps and lets a test press a combination
 * to run the handlers. Installing and registering draw their references from one shared counter,
 * so a reference is never reused, and the log of calls shows the order in which things were set up
 * and taken down. There is no lock, so calls and presses need to come from one thread at a time.
 */
#include "support/FakeHotKeyService.h"

#include <algorithm>

namespace quorvel::test {

OSStatus FakeHotKeyService::installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                                const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                                EventHandlerRef* outHandler) {
    // A failed install uses up no reference and leaves outHandler unwritten.
    if (installStatus != noErr) {
        calls.push_back("install failed " + std::to_string(installStatus));
        return installStatus;
    }
    const EventHandlerRef reference = nextReference_++;
    handlers[reference] = Handler{target, handler, eventTypes, userData};
    *outHandler = reference;
    calls.push_back("install " + std::to_string(reference));
    return noErr;
}

OSStatus FakeHotKeyService::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                EventHotKeyID hotKeyID, EventTargetRef target,
                                                std::uint32_t options, EventHotKeyRef* outHotKey) {
    // Key code and modifiers appear in the log as plain decimal numbers. After one install,
    // registering 5 with 2304 logs "register 5 2304 -> 2", since the handler took reference 1.
    const std::string combination = std::to_string(keyCode) + " " + std::to_string(modifiers);
    if (registerStatus != noErr) {
        calls.push_back("register " + combination + " failed " + std::to_string(registerStatus));
        return registerStatus;
    }
    const EventHotKeyRef reference = nextReference_++;
    hotKeys[reference] = HotKey{keyCode, modifiers, hotKeyID, target, options};
    *outHotKey = reference;
    calls.push_back("register " + combination + " -> " + std::to_string(reference));
    return noErr;
}

OSStatus FakeHotKeyService::unregisterEventHotKey(EventHotKeyRef hotKey) {
    calls.push_back("unregister " + std::to_string(hotKey));
    // erase returns how many entries it removed, so a second unregister of the same reference gets
    // kUnknownReferenceErr, though the call is still logged.
    return hotKeys.erase(hotKey) ? noErr : kUnknownReferenceErr;
}

OSStatus FakeHotKeyService::removeEventHandler(EventHandlerRef handler) {
    calls.push_back("remove " + std::to_string(handler));
    return handlers.erase(handler) ? noErr : kUnknownReferenceErr;
}

std::optional<OSStatus> FakeHotKeyService::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    // Modifiers must match exactly; an extra one means no match. If a combination is registered
    // twice, the older registration is found, as the map is ordered by reference.
    const auto registered = std::find_if(hotKeys.begin(), hotKeys.end(), [&](const auto& entry) {
        return entry.second.keyCode == keyCode && entry.second.modifiers == modifiers;
    });
    if (registered == hotKeys.end()) return std::nullopt;
    const EventTargetRef target = registered->second.target;

    // Copied first: a handler may remove itself or others.
    std::vector<Handler> chain;
    // References only grow, so walking the map backwards gives the newest handler first.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        const Handler& handler = it->second;
        const bool wantsPress = std::any_of(handler.eventTypes.begin(), handler.eventTypes.end(), [](const auto& t) {
            return t.eventClass == kEventClassKeyboard && t.eventKind == kEventHotKeyPressed;
        });
        if (handler.target == target && wantsPress) chain.push_back(handler);
    }
    // Stays empty when the chain is empty, which tells "no handler was reached" apart from a
    // handler answering eventNotHandledErr.
    std::optional<OSStatus> status;
    for (const Handler& handler : chain) {
        status = handler.proc(nullptr, nullptr, handler.userData);
        if (*status != eventNotHandledErr) break;
    }
    return status;
}

}  // namespace quorvel::test
