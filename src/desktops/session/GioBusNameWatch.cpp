#include "desktops/session/GioBusNameWatch.h"

#include <gio/gio.h>

namespace quorvel::session {
namespace {

void ownerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                  gpointer data) {
    const gchar* name = nullptr;
    const gchar* before = nullptr;
    const gchar* after = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &before, &after);
    // A connection's own unique name (":1.42") names no program.
    if (name == nullptr || name[0] == ':') return;
    (*static_cast<BusNameWatch::Changed*>(data))(name);
}

}  // namespace

GioBusNameWatch::~GioBusNameWatch() { stop(); }

bool GioBusNameWatch::start(Changed changed) {
    if (context_ != nullptr) return true;
    // Without an address GIO would try to start a bus of its own.
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
    changed_ = std::move(changed);
    context_ = g_main_context_new();
    // The signal is delivered in the context that is the thread's default when subscribing.
    g_main_context_push_thread_default(context_);
    bus_ = std::make_unique<GioSessionBus>();
    if (bus_->connection() != nullptr) {
        subscription_ = g_dbus_connection_signal_subscribe(
            bus_->connection(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, ownerChanged, &changed_, nullptr);
    }
    g_main_context_pop_thread_default(context_);
    if (bus_->connection() == nullptr) {
        bus_.reset();
        g_main_context_unref(context_);
        context_ = nullptr;
        return false;
    }
    stopping_ = false;
    thread_ = std::thread([this, context = context_] {
        g_main_context_push_thread_default(context);
        while (!stopping_) g_main_context_iteration(context, TRUE);
        g_main_context_pop_thread_default(context);
    });
    return true;
}

void GioBusNameWatch::stop() {
    if (context_ == nullptr) return;
    g_dbus_connection_signal_unsubscribe(bus_->connection(), subscription_);
    // A wake-up that comes before the thread waits still ends its wait.
    stopping_ = true;
    g_main_context_wakeup(context_);
    if (thread_.joinable()) thread_.join();
    // What GDBus still holds for the subscription is let go in its own context.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
    bus_.reset();
    context_ = nullptr;
}

}  // namespace quorvel::session
