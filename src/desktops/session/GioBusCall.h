#pragma once

#include <gio/gio.h>

#include <string>

#include "desktops/session/GioSessionBus.h"
#include "platform/PlatformError.h"

namespace quorvel::session {

// One blocking call on the session bus; the reply (the caller unrefs it), or
// an error that starts "Can't WHAT". Without a connection the error names
// connectError. The remote error's name goes to remoteError when asked for.
// A program that does not answer within the timeout (stopped, hung) is an
// error that says so.
Expected<GVariant*> callBus(GDBusConnection* bus, const std::string& connectError, const char* name, const char* path,
                            const char* interface, const char* method, GVariant* parameters, const char* what,
                            std::string* remoteError = nullptr, int timeoutMs = kBusCallTimeoutMs);

// Runs the context, which is this thread's own, until `done` is set; after
// withinMs the operation's cancellable is cancelled, and the wait goes on
// until the operation ends (GIO then ends it at once, as cancelled). Whether
// the bound was reached.
bool awaitWithin(GMainContext* context, int withinMs, GCancellable* cancellable, const bool& done);
// Why there is no connection when the bus's socket took it and nothing answered.
inline constexpr const char* kSilentBus = "the bus at its address does not answer";

}  // namespace quorvel::session
