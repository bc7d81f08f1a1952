// Kept apart from every other Qt file: Xlib's macros (KeyPress, None, Bool)
// clash with Qt's names, so the X11 headers come last and only here.
#include "desktop/X11HotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "desktop/KeyCodes.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace quorvel {
namespace {

// False under Qt's Wayland plugin and every other one, where there is no X connection of Qt's to
// grab keys on.
bool onX11() { return QGuiApplication::platformName() == "xcb"; }

// The grab must hold whatever the lock keys are: none, Caps Lock, Num Lock (Mod2), both.
constexpr std::uint16_t kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Needs a living QGuiApplication, which the callers check first; null when the platform is not
// X11.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

Display* display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// A grab belongs to the window it was made on, so grabbing and ungrabbing both take the root from
// here.
xcb_window_t rootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

}  // namespace

X11HotKeys::X11HotKeys() = default;

X11HotKeys::~X11HotKeys() { shutdown(); }

void X11HotKeys::shutdown() {
    // Without an application there is no connection left to release grabs on, so nothing is
    // touched. A repeated call finds no filter and no hot keys.
    if (!QCoreApplication::instance()) return;
    if (filtering_) QCoreApplication::instance()->removeNativeEventFilter(this);
    filtering_ = false;
    for (const auto& [reference, hotKey] : hotKeys_) ungrab(hotKey);
    hotKeys_.clear();
    // Presses already queued with this object as their context are dropped with it.
    context_.reset();
}

OSStatus X11HotKeys::installEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                         const std::vector<EventTypeSpec>& eventTypes, void* userData,
                                         EventHandlerRef* outHandler) {
    const EventHandlerRef reference = handlers_.install(target, handler, eventTypes, userData);
    if (outHandler) *outHandler = reference;
    return noErr;
}

// Turns the macOS key code into a keysym and that into this X server's own key code, then grabs it
// on the root window. The hot key is recorded only after every grab succeeded, so a failed call
// leaves no entry and no reference. Key code 12 with cmdKey, for example, becomes the keysym of
// 'q', then whatever key carries it, with Mod4Mask.
OSStatus X11HotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID,
                                         EventTargetRef target, std::uint32_t, EventHotKeyRef* outHotKey) {
    // Without Control, Option, Shift or Command the grab would be the plain
    // key, typed in no other application any more.
    if ((modifiers & (cmdKey | shiftKey | optionKey | controlKey)) == 0) return kNoModifier;
    if (!QCoreApplication::instance() || !onX11()) {
        if (QCoreApplication::instance()) tellUnavailable();
        return kNoX11;
    }
    xcb_connection_t* c = connection();
    Display* d = display();
    if (!c || !d) return kNoX11;
    const auto keysym = keysymForKeyCode(keyCode);
    if (!keysym) return kUnknownKey;
    const KeyCode x11KeyCode = XKeysymToKeycode(d, *keysym);
    // Xlib answers 0 when no key of the current keyboard mapping produces the keysym.
    if (x11KeyCode == 0) return kUnknownKey;
    const HotKey hotKey{static_cast<std::uint8_t>(x11KeyCode), x11ModifiersForCarbon(modifiers), target};

    // Checked grabs, so that a combination another client holds is an error
    // we see (Qt's Xlib error handler would swallow it).
    const xcb_window_t root = rootWindow(c);
    bool taken = false;
    for (const std::uint16_t lock : kLockVariants) {
        // X11 matches modifiers exactly, so each lock state needs its own grab: for Mod4Mask these
        // are 0x40, 0x42, 0x50 and 0x52. The asynchronous modes keep the keyboard from freezing
        // when the grab fires.
        const auto cookie = xcb_grab_key_checked(c, 1, root, static_cast<std::uint16_t>(hotKey.x11Modifiers | lock),
                                                 hotKey.x11KeyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer; the error it returns is allocated with malloc and is ours
        // to free.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    // One refused variant fails the whole registration, and the variants that were granted are
    // given back.
    if (taken) {
        ungrab(hotKey);
        return kHotKeyTaken;
    }
    if (!filtering_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    // Under XWayland the grabs succeed but miss keys typed into native Wayland windows, so the
    // user is told although the registration stands.
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) tellUnavailable();
    const EventHotKeyRef reference = handlers_.newReference();
    hotKeys_[reference] = hotKey;
    if (outHotKey) *outHotKey = reference;
    return noErr;
}

void X11HotKeys::tellUnavailable() {
    unavailable_ = true;
    // The state is recorded every time, the callback runs once. The flag is set before the call so
    // that a callback registering again cannot repeat it; with no callback set, a later one can
    // still be told.
    if (toldUnavailable_ || !onUnavailable) return;
    toldUnavailable_ = true;
    onUnavailable();
}

OSStatus X11HotKeys::unregisterEventHotKey(EventHotKeyRef hotKey) {
    const auto found = hotKeys_.find(hotKey);
    if (found == hotKeys_.end()) return kUnknownReference;
    // Copied because erasing the entry ends the life of what found points to.
    const HotKey removed = found->second;
    hotKeys_.erase(found);
    // Another registration of the same combination keeps the grab.
    const bool stillUsed = std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const auto& entry) {
        return entry.second.x11KeyCode == removed.x11KeyCode && entry.second.x11Modifiers == removed.x11Modifiers;
    });
    if (!stillUsed) ungrab(removed);
    return noErr;
}

OSStatus X11HotKeys::removeEventHandler(EventHandlerRef handler) {
    return handlers_.remove(handler);
}

void X11HotKeys::ungrab(const HotKey& hotKey) {
    if (!QCoreApplication::instance() || !onX11()) return;
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_window_t root = rootWindow(c);
    for (const std::uint16_t lock : kLockVariants) {
        xcb_ungrab_key(c, hotKey.x11KeyCode, root, static_cast<std::uint16_t>(hotKey.x11Modifiers | lock));
    }
    // Ungrabbing asks for no reply, so without a flush the requests could wait in the output
    // buffer and the keys stay held.
    xcb_flush(c);
}

// Returning true keeps a matched press from Qt; everything else goes on as usual.
bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is not part of the type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Lock bits are left out of the comparison: Super with Num Lock on arrives as 0x50 and is
    // compared as 0x40.
    const std::uint16_t relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    for (const auto& [reference, hotKey] : hotKeys_) {
        if (context_ && hotKey.x11KeyCode == press->detail && hotKey.x11Modifiers == (press->state & relevant)) {
            // Handlers may open windows or alerts: not from inside the event dispatch.
            const EventTargetRef target = hotKey.target;
            // The target is copied since the hot key may be unregistered before the timer runs.
            QTimer::singleShot(0, context_.get(), [this, target] { handlers_.deliverPress(target); });
            return true;
        }
    }
    return false;
}

}  // namespace quorvel
