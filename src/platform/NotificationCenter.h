#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel {

inline constexpr int kAuthorizationOptionSound = 2;
inline constexpr int kAuthorizationOptionAlert = 4;

struct NotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
};

// Local user notifications, delivered at once.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    // The completion may come on any thread.
    virtual void requestAuthorization(int options,
                                      std::function<void(bool granted, std::optional<PlatformError>)> completion) = 0;
    virtual void add(const NotificationRequest& request) = 0;
};

}  // namespace quorvel
