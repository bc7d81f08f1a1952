#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel::xfce {

// The session bus: Xfce's settings daemon and the file manager.
class XfceBus {
public:
    virtual ~XfceBus() = default;
    virtual std::optional<PlatformError> setXfconfBool(const std::string& channel, const std::string& property,
                                                       bool value) = 0;
    virtual std::optional<PlatformError> setXfconfInt(const std::string& channel, const std::string& property,
                                                      int value) = 0;
    // Nothing when the property is not set.
    virtual Expected<std::optional<int>> xfconfInt(const std::string& channel, const std::string& property) = 0;
    // Asks Thunar for a new window on the folder.
    virtual std::optional<PlatformError> displayFolder(const std::string& folder) = 0;
    virtual bool nameHasOwner(const std::string& name) = 0;
};

}  // namespace quorvel::xfce
