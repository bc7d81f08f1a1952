#pragma once

#include <string>

#include "desktops/dolphin/DolphinBus.h"

typedef struct _GDBusConnection GDBusConnection;

namespace quorvel::dolphin {

// Dolphin's bus interface through GDBus, with blocking calls.
class GioDolphinBus final : public DolphinBus {
public:
    GioDolphinBus();
    ~GioDolphinBus() override;
    GioDolphinBus(const GioDolphinBus&) = delete;
    GioDolphinBus& operator=(const GioDolphinBus&) = delete;

    Expected<std::vector<DolphinWindow>> windows() override;
    Expected<bool> isUrlOpen(const DolphinWindow& window, const std::string& uri) override;
    std::optional<PlatformError> activateAction(const DolphinWindow& window, const std::string& action) override;
    std::optional<PlatformError> openDirectory(const DolphinWindow& window, const std::string& uri) override;

    // The running Dolphins' bus names.
    Expected<std::vector<std::string>> services();

private:
    GDBusConnection* bus_ = nullptr;
    std::string connectError_;
};

}  // namespace quorvel::dolphin
