/*
 * Declares a CajaBus that holds a raw GDBusConnection pointer and a connection error text.
 */
#pragma once

#include <string>

#include "desktops/caja/CajaFinder.h"

// Declared here so that includers don't need the GIO headers.
typedef struct _GDBusConnection GDBusConnection;

namespace quorvel::caja {

// The session bus through GDBus, with blocking calls.
class GioCajaBus final : public CajaBus {
public:
    GioCajaBus();
    ~GioCajaBus() override;
    // A copy would share the raw connection pointer.
    GioCajaBus(const GioCajaBus&) = delete;
    GioCajaBus& operator=(const GioCajaBus&) = delete;

    bool fileManagerIsCaja() override;
    std::optional<PlatformError> showFolder(const std::string& folder) override;

private:
    GDBusConnection* bus_ = nullptr;
    std::string connectError_;
};

}  // namespace quorvel::caja
