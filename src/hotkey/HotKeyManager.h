#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/HotKeyService.h"
#include "platform/Platform.h"

namespace quorvel {

class Settings;

// The one system-wide shortcut. Registers the stored (or default ⌥⌘G) key
// combination and runs `callback` on the main queue, once per press.
class HotKeyManager {
public:
    static constexpr EventHotKeyID kHotKeyID{fourCharCode("QVL0"), 1};

    HotKeyManager(Platform platform, Settings& settings);
    // Releases a registration or handler still held, quietly; the program's
    // own instance is never destroyed.
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // The program's single instance, created on first use.
    static HotKeyManager& shared();

    // Run on a later turn of the main queue after each press.
    std::function<void()> callback;

    // Installs the handler, then registers the stored shortcut. The outcome
    // is only logged.
    void registerHotKey();
    // Unregisters and removes whatever is held; logs on every call.
    void unregisterHotKey();

    // The handler installed on the application's event target; the user data
    // is the manager.
    static OSStatus hotKeyEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);

    std::optional<EventHotKeyRef> hotKeyRef() const { return hotKeyRef_; }
    std::optional<EventHandlerRef> eventHandler() const { return eventHandler_; }

private:
    void release();

    Platform platform_;
    Settings& settings_;
    std::optional<EventHotKeyRef> hotKeyRef_;
    std::optional<EventHandlerRef> eventHandler_;
    // Deferred presses run only while the manager lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quorvel
