#include "desktops/plasma/GioPlasmaShell.h"

#include <gio/gio.h>

#include "desktops/session/GioBusCall.h"

namespace quorvel::plasma {

GioPlasmaShell::GioPlasmaShell() {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) {
        connectError_ = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
    }
}

GioPlasmaShell::~GioPlasmaShell() {
    if (bus_ != nullptr) g_object_unref(bus_);
}

bool GioPlasmaShell::running() {
    auto reply = session::callBus(bus_, connectError_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kPlasmaShellBusName),
                                  "ask the bus");
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(*reply, "(b)", &owned);
    g_variant_unref(*reply);
    return owned != FALSE;
}

Expected<std::string> GioPlasmaShell::evaluateScript(const std::string& script) {
    auto reply = session::callBus(bus_, connectError_, kPlasmaShellBusName, "/PlasmaShell", "org.kde.PlasmaShell",
                                  "evaluateScript", g_variant_new("(s)", script.c_str()),
                                  "arrange Plasma's desktop");
    if (!reply) return reply.error();
    const gchar* printed = nullptr;
    g_variant_get(*reply, "(&s)", &printed);
    std::string text = printed != nullptr ? printed : "";
    g_variant_unref(*reply);
    return text;
}

}  // namespace quorvel::plasma
