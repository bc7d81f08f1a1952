#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/PlatformError.h"

namespace quorvel::session {

// One blocking call on the session bus; the reply (the caller unrefs it), or
// an error that starts "Can't WHAT". Without a connection the error names
// connectError. The remote error's name goes to remoteError when asked for.
// A program that does not answer within the timeout (stopped, hung) is an
// error that says so.
inline constexpr int kBusCallTimeoutMs = 5000;
Expected<GVariant*> callBus(GDBusConnection* bus, const std::string& connectError, const char* name, const char* path,
                            const char* interface, const char* method, GVariant* parameters, const char* what,
                            std::string* remoteError = nullptr, int timeoutMs = kBusCallTimeoutMs);

}  // namespace quorvel::session
