#pragma once

#include "desktops/session/GioSessionBus.h"
#include "desktops/xfce/XfceBus.h"

namespace quorvel::xfce {

// The session bus through GDBus, with blocking calls: scripts run on worker
// threads of their own, and quorvel-finder has no event loop.
class GioXfceBus final : public XfceBus {
public:
    GioXfceBus() = default;

    std::optional<PlatformError> setXfconfBool(const std::string& channel, const std::string& property,
                                               bool value) override;
    std::optional<PlatformError> setXfconfInt(const std::string& channel, const std::string& property,
                                              int value) override;
    Expected<std::optional<int>> xfconfInt(const std::string& channel, const std::string& property) override;
    std::optional<PlatformError> displayFolder(const std::string& folder) override;
    bool nameHasOwner(const std::string& name) override;

private:
    session::GioSessionBus bus_;
};

}  // namespace quorvel::xfce
