/*
 * Finds the running Dolphins on the session bus and asks or steers their windows with blocking
 * calls. services() picks Dolphin's names from those on the bus, windows() introspects each of
 * them for its window objects, and the service and path it returns address the later calls on a
 * window. Each call's failure goes back to the caller as an error, except that a Dolphin gone
 * between the two steps is skipped. The caller of the bus owns a reply and releases it once its
 * values are copied out.
 */
#include "desktops/dolphin/GioDolphinBus.h"

#include <gio/gio.h>


namespace quorvel::dolphin {
namespace {

constexpr const char* kWindowInterface = "org.kde.dolphin.MainWindow";
constexpr const char* kActionsInterface = "org.kde.KMainWindow";
// A running Dolphin answers at once; a stopped or hung one is reported within this.
constexpr int kAnswerTimeoutMs = 2000;

// The names of the child nodes in an introspection document.
std::vector<std::string> childNodes(const std::string& xml) {
    // Searches the text for the opening tag instead of parsing the XML: "<node name="Dolphin_1"/>"
    // gives "Dolphin_1". A name without its closing quote is left out, and a node without a name
    // does not match.
    std::vector<std::string> names;
    static const std::string open = "<node name=\"";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t start = at + open.size();
        const std::size_t end = xml.find('"', start);
        if (end != std::string::npos) names.push_back(xml.substr(start, end - start));
    }
    return names;
}

}  // namespace

Expected<std::vector<std::string>> GioDolphinBus::services() {
    auto reply = bus_.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                           nullptr, "list the programs on the session bus");
    if (!reply) return reply.error();
    std::vector<std::string> found;
    GVariantIter* names = nullptr;
    const gchar* name = nullptr;
    // "&s" below lends strings that belong to the reply, so each match is copied into found before
    // the reply is released.
    g_variant_get(*reply, "(as)", &names);
    while (g_variant_iter_loop(names, "&s", &name)) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        if (std::string(name).rfind(kDolphinBusPrefix, 0) == 0) found.emplace_back(name);
    }
    g_variant_iter_free(names);
    g_variant_unref(*reply);
    return found;
}

Expected<std::vector<DolphinWindow>> GioDolphinBus::windows() {
    auto services = this->services();
    if (!services) return services.error();
    std::vector<DolphinWindow> windows;
    for (const std::string& service : *services) {
        std::string remoteError;
        auto tree = bus_.call(service.c_str(), "/dolphin", "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                              "list Dolphin's windows", &remoteError, kAnswerTimeoutMs);
        // A Dolphin that quit meanwhile has no windows; one that does not answer is not taken for gone.
        if (!tree && remoteError.empty()) return tree.error();
        if (!tree) continue;
        const gchar* xml = nullptr;
        g_variant_get(*tree, "(&s)", &xml);
        // The names are copied here because xml points into the reply released next.
        const std::vector<std::string> nodes = childNodes(xml);
        g_variant_unref(*tree);
        for (const std::string& node : nodes) {
            const std::string path = "/dolphin/" + node;
            auto id = bus_.call(service.c_str(), path.c_str(), kActionsInterface, "winId", nullptr,
                                "ask a Dolphin window for its X11 window");
            // One window that can't be asked fails the whole list, so a caller never takes a
            // partial list for a complete one.
            if (!id) return id.error();
            gint64 x11Id = 0;
            g_variant_get(*id, "(x)", &x11Id);
            g_variant_unref(*id);
            // The bus carries the id as a 64-bit integer, while X11 window ids have 32 bits.
            windows.push_back({service, path, static_cast<std::uint32_t>(x11Id)});
        }
    }
    return windows;
}

Expected<bool> GioDolphinBus::isUrlOpen(const DolphinWindow& window, const std::string& uri) {
    auto reply = bus_.call(window.service.c_str(), window.path.c_str(), kWindowInterface, "isUrlOpen",
                           g_variant_new("(s)", uri.c_str()), "ask Dolphin which folder it shows");
    if (!reply) return reply.error();
    // GVariant writes a gboolean, which is an int and wider than bool, so it can't write into a
    // bool directly.
    gboolean open = FALSE;
    g_variant_get(*reply, "(b)", &open);
    g_variant_unref(*reply);
    return open != FALSE;
}

std::optional<PlatformError> GioDolphinBus::activateAction(const DolphinWindow& window, const std::string& action) {
    // Worded to fit both the bus call's description and the message below.
    const std::string what = "trigger Dolphin's action " + action;
    auto reply = bus_.call(window.service.c_str(), window.path.c_str(), kActionsInterface, "activateAction",
                           g_variant_new("(s)", action.c_str()), what.c_str());
    if (!reply) return reply.error();
    gboolean done = FALSE;
    g_variant_get(*reply, "(b)", &done);
    g_variant_unref(*reply);
    // The call itself can succeed and still answer false; that answer is turned into an error, so
    // no value means the action was triggered.
    if (done) return std::nullopt;
    return PlatformError::withMessage("Can't " + what + ": this Dolphin has no such action, or it is disabled.");
}

std::optional<PlatformError> GioDolphinBus::openDirectory(const DolphinWindow& window, const std::string& uri) {
    // "^as" takes a null-terminated array of C strings, so a single folder goes as an array of
    // one.
    const gchar* uris[] = {uri.c_str(), nullptr};
    auto reply = bus_.call(window.service.c_str(), window.path.c_str(), kWindowInterface, "openDirectories",
                           g_variant_new("(^asb)", uris, FALSE), "open a folder in Dolphin");
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

Expected<std::string> GioDolphinBus::caption(const DolphinWindow& window) {
    auto reply = bus_.call(window.service.c_str(), window.path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.qtproject.Qt.QWidget", "windowTitle"),
                           "ask a Dolphin window for its caption");
    if (!reply) return reply.error();
    GVariant* value = nullptr;
    // Unpacking "v" yields a reference of its own, released separately from the reply.
    g_variant_get(*reply, "(v)", &value);
    const bool text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING);
    // The type is tested first because g_variant_get_string accepts only string types. The text is
    // copied before the value it points into is released.
    const std::string caption = text ? g_variant_get_string(value, nullptr) : "";
    g_variant_unref(value);
    g_variant_unref(*reply);
    // An error and not "", so that a caller can tell this from a window whose caption is empty.
    if (!text) return PlatformError::withMessage("A Dolphin window named its caption with something other than text.");
    return caption;
}

}  // namespace quorvel::dolphin
