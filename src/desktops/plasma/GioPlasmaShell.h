#pragma once

#include <string>

#include "desktops/plasma/PlasmaShell.h"

typedef struct _GDBusConnection GDBusConnection;

namespace quorvel::plasma {

// plasmashell through GDBus, with blocking calls.
class GioPlasmaShell final : public PlasmaShell {
public:
    GioPlasmaShell();
    ~GioPlasmaShell() override;
    GioPlasmaShell(const GioPlasmaShell&) = delete;
    GioPlasmaShell& operator=(const GioPlasmaShell&) = delete;

    bool running() override;
    Expected<std::string> evaluateScript(const std::string& script) override;

private:
    GDBusConnection* bus_ = nullptr;
    std::string connectError_;
};

}  // namespace quorvel::plasma
