/*
 * Answers authorization requests as the test has set and keeps each notification in the order it
 * was added.
 */
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/NotificationCenter.h"

namespace quorvel::test {

class FakeNotificationCenter : public NotificationCenter {
public:
    void requestAuthorization(int options,
                              std::function<void(bool, std::optional<PlatformError>)> completion) override {
        authorizationOptions.push_back(options);
        // Runs before requestAuthorization returns, and a refusal comes as false with no error.
        if (completion) completion(grantAuthorization, std::nullopt);
    }
    void add(const NotificationRequest& request) override { delivered.push_back(request); }

    bool grantAuthorization = true;
    std::vector<int> authorizationOptions;
    std::vector<NotificationRequest> delivered;
};

}  // namespace quorvel::test
