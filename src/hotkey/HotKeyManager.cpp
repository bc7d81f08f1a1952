#include "hotkey/HotKeyManager.h"

#include <string>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "settings/Settings.h"

namespace quorvel {

HotKeyManager::HotKeyManager(Platform platform, Settings& settings)
    : platform_(std::move(platform)), settings_(settings) {}

HotKeyManager::~HotKeyManager() { release(); }

HotKeyManager& HotKeyManager::shared() {
    // Never destroyed: the registration is released by the controller at
    // termination, not by static destruction after the platform is gone.
    static HotKeyManager* const instance = new HotKeyManager(sharedPlatform(), Settings::shared());
    return *instance;
}

void HotKeyManager::release() {
    if (hotKeyRef_) platform_.hotKeys->unregisterEventHotKey(*hotKeyRef_);
    hotKeyRef_.reset();
    if (eventHandler_) platform_.hotKeys->removeEventHandler(*eventHandler_);
    eventHandler_.reset();
}

void HotKeyManager::registerHotKey() {
    // The accessors give 5 and 0x900 for values below 1.
    const std::uint32_t keyCode = settings_.customHotKeyCode();
    const std::uint32_t modifiers = settings_.customHotKeyModifiers();
    HotKeyService& service = *platform_.hotKeys;

    // A second handler would run the callback twice per press, and an
    // overwritten reference could never be unregistered: let go of both first.
    release();

    const EventTargetRef target = service.applicationEventTarget();
    EventHandlerRef handler = 0;
    const OSStatus installStatus = service.installEventHandler(
        target, &HotKeyManager::hotKeyEventHandler, {EventTypeSpec{kEventClassKeyboard, kEventHotKeyPressed}}, this,
        &handler);
    if (installStatus != noErr) {
        platform_.log->log("HotKeyManager: Failed to install event handler: " + std::to_string(installStatus));
        return;
    }
    eventHandler_ = handler;

    EventHotKeyRef hotKey = 0;
    const OSStatus registerStatus = service.registerEventHotKey(keyCode, modifiers, kHotKeyID, target, 0, &hotKey);
    if (registerStatus != noErr) {
        platform_.log->log("HotKeyManager: Failed to register hotkey: " + std::to_string(registerStatus));
        return;
    }
    hotKeyRef_ = hotKey;
    platform_.log->log("HotKeyManager: Global hotkey " + settings_.hotKeyDisplayString() + " registered successfully");
}

void HotKeyManager::unregisterHotKey() {
    release();
    platform_.log->log("HotKeyManager: Global hotkey unregistered");
}

OSStatus HotKeyManager::hotKeyEventHandler(EventHandlerCallRef, EventRef, void* userData) {
    if (!userData) return eventNotHandledErr;
    auto* manager = static_cast<HotKeyManager*>(userData);
    // Never run the callback inside the event dispatch: defer it to the main queue.
    manager->platform_.mainQueue->async([manager, alive = std::weak_ptr<int>(manager->alive_)] {
        if (!alive.lock()) return;
        const auto callback = manager->callback;
        if (callback) callback();
    });
    return noErr;
}

}  // namespace quorvel
