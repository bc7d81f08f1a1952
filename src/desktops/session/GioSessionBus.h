#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace quorvel::session {

// How long a call on the session bus, or taking the bus, may take.
inline constexpr int kBusCallTimeoutMs = 5000;

// The session bus as this process shares it (GIO's one connection), held
// from construction to destruction; or, when there is none, why not. It is
// taken once and never again: GIO ends the process when that connection's
// bus goes away. Taking it has a bound, as every call has: a bus whose socket
// takes the connection but never answers (a stopped or hung daemon) is an
// error after connectWithinMs, not a wait for ever.
class GioSessionBus {
public:
    explicit GioSessionBus(int connectWithinMs = kBusCallTimeoutMs);
    ~GioSessionBus();
    GioSessionBus(const GioSessionBus&) = delete;
    GioSessionBus& operator=(const GioSessionBus&) = delete;

    // The connection; nullptr when there is none.
    GDBusConnection* connection() const { return bus_; }
    // "no session bus (WHY)." when there is none.
    std::optional<PlatformError> unreachable() const;

    // One blocking call (see callBus); without a connection, an error that
    // says why there is none.
    Expected<GVariant*> call(const char* name, const char* path, const char* interface, const char* method,
                             GVariant* parameters, const char* what, std::string* remoteError = nullptr,
                             int timeoutMs = kBusCallTimeoutMs) const;

    // Whether a program owns the name; false as well when the bus can't tell.
    bool nameHasOwner(const char* name, int timeoutMs = kBusCallTimeoutMs) const;
    // The unique name of the connection that owns the name, if any owns it.
    std::optional<std::string> ownerOf(const char* name) const;

private:
    GDBusConnection* bus_ = nullptr;
    std::string connectError_;
};

}  // namespace quorvel::session
