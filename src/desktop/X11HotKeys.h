#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "linux/HotKeyHandlers.h"
#include "platform/HotKeyService.h"

namespace quorvel {

// Global hot keys as key grabs on the X11 root window, made on Qt's own
// connection. Presses are read from Qt's native event stream and reach the
// installed handlers on the main thread, on a later turn of the loop. Under a
// platform other than xcb, handlers install but registration fails.
class X11HotKeys final : public HotKeyService, public QAbstractNativeEventFilter {
public:
    static constexpr OSStatus kUnknownReference = HotKeyHandlers::kUnknownReference;
    static constexpr OSStatus kNoModifier = -50;        // a bare key would be taken from every application
    static constexpr OSStatus kNoX11 = -9851;           // not running on X11
    static constexpr OSStatus kUnknownKey = -9852;      // no keysym, or not on this keyboard
    static constexpr OSStatus kHotKeyTaken = -9878;     // another client grabbed the combination

    X11HotKeys();
    ~X11HotKeys() override;

    EventTargetRef applicationEventTarget() override { return 1; }
    OSStatus installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                 const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                 EventHandlerRef* outHandler) override;
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                                 EventTargetRef target, std::uint32_t options, EventHotKeyRef* outHotKey) override;
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override;
    OSStatus removeEventHandler(EventHandlerRef handler) override;

    // Lets every grab go and stops reading events, while the QApplication
    // still exists; the service may outlive it inside the program's controller.
    void shutdown();

    // Called once, the first time a hot key cannot be global: registration
    // failed because the platform is not X11, or the X server is XWayland
    // inside a Wayland session, where a grab sees only the keys typed into
    // X11 programs. The user should hear why, once.
    std::function<void()> onUnavailable;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void tellUnavailable();
    bool globalHotKeyAvailable() const override { return !unavailable_; }

    struct HotKey {
        std::uint8_t x11KeyCode;
        std::uint16_t x11Modifiers;
        EventTargetRef target;
    };
    static void ungrab(const HotKey& hotKey);

    HotKeyHandlers handlers_;
    std::map<EventHotKeyRef, HotKey> hotKeys_;
    bool filtering_ = false;
    bool toldUnavailable_ = false;
    bool unavailable_ = false;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // queued deliveries die with it
};

}  // namespace quorvel
