#include "desktops/session/GioSessionBus.h"

#include <gio/gio.h>

#include "desktops/session/GioBusCall.h"

namespace quorvel::session {
namespace {

struct Connecting {
    GDBusConnection* bus = nullptr;
    GError* error = nullptr;
    bool done = false;
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* connecting = static_cast<Connecting*>(data);
    connecting->bus = g_bus_get_finish(result, &connecting->error);
    connecting->done = true;
}

}  // namespace

GioSessionBus::GioSessionBus(int connectWithinMs) {
    // GIO's blocking connect waits for ever on a bus that never answers. The
    // answer comes in a context of this connect's own, so that nothing else
    // of the thread's runs meanwhile.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    Connecting connecting;
    g_bus_get(G_BUS_TYPE_SESSION, cancellable, connected, &connecting);
    awaitWithin(context, connectWithinMs, cancellable, connecting.done);
    g_object_unref(cancellable);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    bus_ = connecting.bus;
    if (bus_ != nullptr) return;
    // The connection is shared: one that another connect gave up on a moment
    // ago can still be the one handed out, already cancelled. Nothing else
    // cancels it.
    if (g_error_matches(connecting.error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        connectError_ = kSilentBus;
    } else {
        connectError_ = connecting.error != nullptr ? connecting.error->message : "unknown error";
    }
    g_clear_error(&connecting.error);
}

GioSessionBus::~GioSessionBus() {
    if (bus_ != nullptr) g_object_unref(bus_);
}

std::optional<PlatformError> GioSessionBus::unreachable() const {
    if (bus_ != nullptr) return std::nullopt;
    return PlatformError::withMessage("no session bus (" + connectError_ + ").");
}

Expected<GVariant*> GioSessionBus::call(const char* name, const char* path, const char* interface, const char* method,
                                        GVariant* parameters, const char* what, std::string* remoteError,
                                        int timeoutMs) const {
    return callBus(bus_, connectError_, name, path, interface, method, parameters, what, remoteError, timeoutMs);
}

bool GioSessionBus::nameHasOwner(const char* name, int timeoutMs) const {
    auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                      g_variant_new("(s)", name), "ask the bus", nullptr, timeoutMs);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(*reply, "(b)", &owned);
    g_variant_unref(*reply);
    return owned != FALSE;
}

std::optional<std::string> GioSessionBus::ownerOf(const char* name) const {
    auto owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                      g_variant_new("(s)", name), "ask the bus who owns a name");
    if (!owner) return std::nullopt;
    const gchar* unique = nullptr;
    g_variant_get(*owner, "(&s)", &unique);
    std::string found = unique != nullptr ? unique : "";
    g_variant_unref(*owner);
    return found;
}

}  // namespace quorvel::session
