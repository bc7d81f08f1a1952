/*
 * Declares the Dolphin bus that talks to real windows: windows() comes first, since the other
 * calls on a window need the service and path it returns.
 */
#pragma once

#include <string>

#include "desktops/dolphin/DolphinBus.h"
#include "desktops/session/GioSessionBus.h"

namespace quorvel::dolphin {

// Dolphin's bus interface through GDBus, with blocking calls.
class GioDolphinBus final : public DolphinBus {
public:
    GioDolphinBus() = default;

    // The list is a snapshot: windows opened or closed later do not change it.
    Expected<std::vector<DolphinWindow>> windows() override;
    Expected<bool> isUrlOpen(const DolphinWindow& window, const std::string& uri) override;
    std::optional<PlatformError> activateAction(const DolphinWindow& window, const std::string& action) override;
    std::optional<PlatformError> openDirectory(const DolphinWindow& window, const std::string& uri) override;
    Expected<std::string> caption(const DolphinWindow& window) override;

    // The running Dolphins' bus names.
    Expected<std::vector<std::string>> services();

private:
    // Shared by all the methods, and the only state kept between calls.
    session::GioSessionBus bus_;
};

}  // namespace quorvel::dolphin
