#pragma once

#include <optional>

#include "platform/PlatformError.h"

namespace quorvel {

// Registration of the application as a login item. Each call returns the
// error, or nothing on success.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual std::optional<PlatformError> registerApp() = 0;
    virtual std::optional<PlatformError> unregisterApp() = 0;
};

}  // namespace quorvel
