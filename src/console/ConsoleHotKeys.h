#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "linux/HotKeyHandlers.h"
#include "platform/HotKeyService.h"

namespace quorvel {

class ConsoleTexts;

// A terminal cannot take a key away from every other program, so the hot key
// is the terminal's own: registration is kept, and one key of the terminal
// (see the front end) presses whatever combination is registered, reaching
// the installed handlers on the main thread as a system-wide press would.
class ConsoleHotKeys final : public HotKeyService {
public:
    static constexpr OSStatus kUnknownReference = HotKeyHandlers::kUnknownReference;

    EventTargetRef applicationEventTarget() override { return 1; }
    OSStatus installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                 const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                 EventHandlerRef* outHandler) override;
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                                 EventTargetRef target, std::uint32_t options, EventHotKeyRef* outHotKey) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;
    OSStatus removeEventHandler(EventHandlerRef handler) override;

    // The registered combination as the user reads it ("Alt+Super+G"), if one is registered.
    std::optional<std::string> registeredShortcut(const ConsoleTexts& texts) const;
    // Presses the registered combination. Answers false when there is none.
    bool pressRegistered();

private:
    struct HotKey {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        EventTargetRef target;
    };
    HotKeyHandlers handlers_;
    std::map<EventHotKeyRef, HotKey> hotKeys_;
};

}  // namespace quorvel
