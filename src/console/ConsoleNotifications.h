#pragma once

#include "platform/NotificationCenter.h"

namespace quorvel {

// Notifications printed as one line: "🔔 <title>: <body>". Permission is
// always granted; there is nobody else to ask in a terminal.
class ConsoleNotifications final : public NotificationCenter {
public:
    void requestAuthorization(int options,
                              std::function<void(bool granted, std::optional<PlatformError>)> completion) override;
    void add(const NotificationRequest& request) override;
};

}  // namespace quorvel
