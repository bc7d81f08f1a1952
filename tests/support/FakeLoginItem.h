/*
 * Logs each request to register or unregister the app as a login item and answers with whatever
 * error the test has set.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/LoginItemService.h"

namespace quorvel::test {

// Records "register" and "unregister" calls; `failure` makes every call fail.
class FakeLoginItem : public LoginItemService {
public:
    std::optional<PlatformError> registerApp() override { return record("register"); }
    std::optional<PlatformError> unregisterApp() override { return record("unregister"); }

    std::vector<std::string> calls;
    std::optional<PlatformError> failure;

private:
    std::optional<PlatformError> record(const char* call) {
        // Logged before the answer, so failed calls appear in the list too.
        calls.emplace_back(call);
        return failure;
    }
};

}  // namespace quorvel::test
