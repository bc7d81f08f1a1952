/*
 * Talks to plasmashell with one bus call per script; a failed call's error is passed on unchanged.
 */
#include "desktops/plasma/GioPlasmaShell.h"

#include <gio/gio.h>

namespace quorvel::plasma {

bool GioPlasmaShell::running() { return bus_.nameHasOwner(kPlasmaShellBusName); }

Expected<std::string> GioPlasmaShell::evaluateScript(const std::string& script) {
    auto reply = bus_.call(kPlasmaShellBusName, "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
                           g_variant_new("(s)", script.c_str()), "arrange Plasma's desktop");
    if (!reply) return reply.error();
    // The &s format only lends a pointer into the reply, so the text is copied before the reply is
    // released.
    const gchar* printed = nullptr;
    g_variant_get(*reply, "(&s)", &printed);
    std::string text = printed != nullptr ? printed : "";
    g_variant_unref(*reply);
    return text;
}

}  // namespace quorvel::plasma
