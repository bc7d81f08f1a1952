/*
 * Reads the IsEnabled property over the session bus and writes it unless the read gave true. The
 * answer depends on the write alone: a failed read is not reported, it only leads to the write
 * being tried.
 */
#include "desktops/session/AccessibilityStatus.h"

#include <gio/gio.h>

#include "desktops/session/GioSessionBus.h"

namespace quorvel::session {

std::optional<std::string> turnOnAccessibility() {
    const GioSessionBus bus;
    std::optional<std::string> line;
    auto enabled = bus.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), "ask whether accessibility is on");
    // Stays false when the read fails or the value is not a boolean, so the write is still
    // attempted.
    bool on = false;
    if (enabled) {
        GVariant* value = nullptr;
        g_variant_get(*enabled, "(v)", &value);
        // The type is tested first because g_variant_get_boolean may only be called on a boolean.
        // The unpacked value holds a reference of its own, so it and the reply are both released.
        on = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(*enabled);
    }
    if (!on) {
        auto set = bus.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                            g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)),
                            "turn accessibility on");
        if (set) {
            g_variant_unref(*set);
            line = "Accessibility: turned on for this session (org.a11y.Status IsEnabled), so that the file manager's "
                   "windows and the folders they show can be read; GTK programs show them at once, Qt programs "
                   "(Dolphin) from their next start";
        } else {
            line = "Accessibility is off and could not be turned on, so the file manager's windows can't be read: " +
                   set.error().localizedDescription;
        }
    }
    return line;
}

}  // namespace quorvel::session
