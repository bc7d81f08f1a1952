#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

// The global hot-key service, shaped after the event manager it stands for.
using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus eventNotHandledErr = -9874;

using EventTargetRef = std::uint64_t;
using EventHandlerRef = std::uint64_t;
using EventHotKeyRef = std::uint64_t;
using EventHandlerCallRef = void*;
using EventRef = void*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef nextHandler, EventRef event, void* userData);

inline constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

inline constexpr std::uint32_t kEventClassKeyboard = fourCharCode("keyb");
inline constexpr std::uint32_t kEventHotKeyPressed = 5;

inline constexpr std::uint32_t cmdKey = 0x0100;
inline constexpr std::uint32_t shiftKey = 0x0200;
inline constexpr std::uint32_t optionKey = 0x0800;
inline constexpr std::uint32_t controlKey = 0x1000;

struct EventTypeSpec {
    std::uint32_t eventClass = 0;
    std::uint32_t eventKind = 0;
};

struct EventHotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
};

// Handlers are called on the main thread.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;
    virtual EventTargetRef applicationEventTarget() = 0;
    virtual OSStatus installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                         const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                         EventHandlerRef* outHandler) = 0;
    virtual OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                                         EventTargetRef target, std::uint32_t options,
                                         EventHotKeyRef* outHotKey) = 0;
    virtual OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) = 0;
    virtual OSStatus removeEventHandler(EventHandlerRef handler) = 0;

    // Whether a registered combination can reach us from every application.
    // A session that allows no global key grab (Wayland) answers false once
    // it knows; the menu and About then point to the desktop's own keyboard
    // shortcuts instead of promising a key.
    virtual bool globalHotKeyAvailable() const { return true; }
};

}  // namespace quorvel
