#pragma once

#include "platform/NotificationCenter.h"

namespace quorvel {

// Notifications for the desktop's notification server on the session bus.
class DesktopNotifications final : public NotificationCenter {
public:
    // Granted whenever the session bus is there; the server decides how to show them.
    void requestAuthorization(int options,
                              std::function<void(bool granted, std::optional<PlatformError>)> completion) override;
    // Sent without waiting for the answer: nothing hangs when no server runs.
    void add(const NotificationRequest& request) override;
};

}  // namespace quorvel
