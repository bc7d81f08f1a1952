#pragma once

#include <memory>
#include <string>

#include "desktop/NotificationBus.h"

class QObject;

namespace quorvel {

// org.freedesktop.Notifications on the session bus, with the program's icon
// and desktop entry, so that servers group and picture notifications as the
// program's own.
class DBusNotificationBus final : public NotificationBus {
public:
    static constexpr const char* kDesktopEntry = "com.quorvel.app";

    // `iconPath` is an image file, sent only while it exists.
    explicit DBusNotificationBus(std::string iconPath);
    ~DBusNotificationBus() override;

    void notify(const NotificationRequest& request, std::function<void(DeliveryOutcome)> outcome) override;
    bool connected() const override;

    // How the bus's error names read: which of them mean that no server is there.
    static Delivery deliveryOfError(const std::string& errorName);

private:
    std::string iconPath_;
    std::unique_ptr<QObject> context_;  // answers still to come die with it
};

}  // namespace quorvel
