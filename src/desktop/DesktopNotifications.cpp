/*
 * Hands each notification to the bus and decides from the answer what the user still has to see.
 * add() returns at once; the outcome comes back to delivered(), which falls back to the program's
 * own window or, without one, to the log. After shutdown() requests are dropped and late answers
 * ignored.
 */
#include "desktop/DesktopNotifications.h"

#include "desktop/NotificationBus.h"
#include "platform/DisplayText.h"
#include "platform/Log.h"

namespace quorvel {

DesktopNotifications::DesktopNotifications(std::unique_ptr<NotificationBus> bus, ShowOwn showOwn)
    : bus_(std::move(bus)), showOwn_(std::move(showOwn)) {}

DesktopNotifications::~DesktopNotifications() { shutdown(); }

void DesktopNotifications::shutdown() {
    *alive_ = false;
    bus_.reset();
    showOwn_ = nullptr;
}

void DesktopNotifications::requestAuthorization(
    int, std::function<void(bool granted, std::optional<PlatformError>)> completion) {
    if (completion) completion(true, std::nullopt);
}

void DesktopNotifications::add(const NotificationRequest& request) {
    if (!bus_) return;
    // The answer may come after shutdown() or after this object is gone: the flag is then false or
    // expired, and `this` is not touched. The request is captured by value because delivered()
    // needs its text later.
    bus_->notify(request, [this, alive = std::weak_ptr<bool>(alive_), request](const DeliveryOutcome& outcome) {
        const auto living = alive.lock();
        if (living && *living) delivered(request, outcome);
    });
}

void DesktopNotifications::delivered(const NotificationRequest& request, const DeliveryOutcome& outcome) {
    if (outcome.delivery == Delivery::delivered) {
        // A server coming back rearms the message: no server twice, one delivery, then no server
        // again logs it twice, not three times.
        saidNoServer_ = false;
        return;
    }
    const std::string shown = showOwn_ ? "Quorvel's own window near its tray icon" : "this log";
    if (log_ && outcome.delivery == Delivery::noServer && !saidNoServer_) {
        log_->log("No notification server is running (" + outcome.error + "): notifications show in " + shown +
                  (showOwn_ ? "" : ", since on this display Quorvel can't show a window that does not take the focus"));
    } else if (log_ && outcome.delivery == Delivery::failed) {
        log_->log("Notification \"" + displayText(request.title) + "\" not delivered: " + outcome.error +
                  "; shown in " + shown + " instead");
    }
    if (outcome.delivery == Delivery::noServer) saidNoServer_ = true;
    if (showOwn_) {
        showOwn_(request);
    } else if (log_) {
        log_->log("Notification: " + displayText(request.title) + " \u2014 " + displayText(request.body));
    }
}

}  // namespace quorvel
