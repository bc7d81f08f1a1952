#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/HotKeyService.h"

namespace quorvel::test {

// The hot-key service in memory. Records every call with its arguments,
// fails a call when the test sets its status, and delivers a simulated press
// through the installed handlers, on the caller's thread, as the event
// manager does on the main thread.
class FakeHotKeyService : public HotKeyService {
public:
    static constexpr EventTargetRef kApplicationTarget = 0xA99;
    static constexpr OSStatus kUnknownReferenceErr = -50;

    struct Handler {
        EventTargetRef target = 0;
        EventHandlerProcPtr proc = nullptr;
        std::vector<EventTypeSpec> eventTypes;
        void* userData = nullptr;
    };
    struct HotKey {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        EventHotKeyID id;
        EventTargetRef target = 0;
        std::uint32_t options = 0;
    };

    EventTargetRef applicationEventTarget() override { return kApplicationTarget; }
    OSStatus installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                 const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                 EventHandlerRef* outHandler) override;
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                                 EventTargetRef target, std::uint32_t options, EventHotKeyRef* outHotKey) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;
    OSStatus removeEventHandler(EventHandlerRef handler) override;
    bool globalHotKeyAvailable() const override { return available; }

    // False plays a session that allows no global key grab.
    bool available = true;

    // The user presses the combination. Nothing happens unless it is
    // registered; then the hot-key-pressed event goes to the target's
    // handlers, newest first, until one handles it. Answers the last
    // handler's status, or nothing when the press reached no handler.
    std::optional<OSStatus> press(std::uint32_t keyCode, std::uint32_t modifiers);

    // What the test arranges: the status each call answers (noErr succeeds).
    OSStatus installStatus = noErr;
    OSStatus registerStatus = noErr;

    // What the test reads.
    std::vector<std::string> calls;           // "install 1", "register 5 2304 -> 1", "unregister 1", "remove 1"
    std::map<EventHandlerRef, Handler> handlers;  // installed and not removed
    std::map<EventHotKeyRef, HotKey> hotKeys;     // registered and not unregistered

private:
    std::uint64_t nextReference_ = 1;
};

}  // namespace quorvel::test
