/*
 * Reaches GNOME Files' windows in three ways: X11 properties tie an X window to its bus object,
 * D-Bus lists windows and their folders and activates actions on them, and GSettings makes the
 * views take their sort again. The object paths that objectPathOf, foldersByWindow and windowPaths
 * return are what activate expects. The X connection and the settings object are made at first
 * use, kept for later calls and released by the destructor.
 */
#include "desktops/nautilus/GioNautilusWindowActions.h"

#include <gio/gio.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "desktops/nautilus/NautilusFinder.h"

namespace quorvel::nautilus {
namespace {

constexpr const char* kWindowsPath = "/org/gnome/Nautilus/window";
constexpr const char* kPreferencesSchema = "org.gnome.nautilus.preferences";
// Each open view answers a change of it by taking its folder's sort from the
// folder's metadata; a folder showing an order has that metadata of its
// own, so its view keeps the order the metadata names.
constexpr const char* kReversedByDefault = "default-sort-in-reverse-order";

}  // namespace

// Either may still be null, as each is made only when first needed.
GioNautilusWindowActions::~GioNautilusWindowActions() {
    if (xcb_ != nullptr) xcb_disconnect(xcb_);
    if (preferences_ != nullptr) g_object_unref(preferences_);
}

// A UTF8_STRING property of the window; "" when it has none.
std::string GioNautilusWindowActions::property(unsigned window, const char* name) {
    // xcb_connect returns an object even when it fails, so failure shows only in the error check
    // below. The failed connection is kept: without an X display each later call returns ""
    // without connecting again.
    if (xcb_ == nullptr) {
        xcb_ = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(xcb_)) return "";
    // The 1 asks only for an atom that already exists. A name no program has used yet gives
    // XCB_ATOM_NONE, and then no window can have the property.
    auto atomCookie = xcb_intern_atom(xcb_, 1, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(xcb_, atomCookie, nullptr);
    if (atom == nullptr) return "";
    const xcb_atom_t id = atom->atom;
    std::free(atom);
    if (id == XCB_ATOM_NONE) return "";
    // The length counts units of four bytes, so up to 4096 bytes are read.
    auto cookie = xcb_get_property(xcb_, 0, window, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(xcb_, cookie, nullptr);
    if (reply == nullptr) return "";
    // The value has no closing zero, so its length is passed along. A property the window lacks
    // has length 0 and gives "".
    std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

std::optional<std::string> GioNautilusWindowActions::objectPathOf(const session::X11Window& window) {
    const std::string path = property(window.id, "_GTK_WINDOW_OBJECT_PATH");
    // The added "/" demands a child of the windows' node: "/org/gnome/Nautilus/window/1" passes,
    // the node's own path does not.
    if (path.rfind(std::string(kWindowsPath) + "/", 0) != 0) return std::nullopt;
    const auto owner = bus_.ownerOf(kNautilusBusName);
    // The path alone proves little, since any program can set that property. The window's unique
    // bus name must also be the connection that now owns GNOME Files' name.
    if (!owner || property(window.id, "_GTK_UNIQUE_BUS_NAME") != *owner) return std::nullopt;
    return path;
}

Expected<std::map<std::string, std::vector<std::string>>> GioNautilusWindowActions::foldersByWindow() {
    // Sent to GNOME Files' own name: its connection exports the object whoever holds FileManager1.
    auto reply = bus_.call(kNautilusBusName, "/org/freedesktop/FileManager1", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.freedesktop.FileManager1", "OpenWindowsWithLocations"),
                           "read which folders GNOME Files' windows show");
    if (!reply) return reply.error();
    GVariant* value = nullptr;
    // value holds a reference of its own, so the reply can be released at once.
    g_variant_get(*reply, "(v)", &value);
    g_variant_unref(*reply);
    // Checked before unpacking, because GVariant's format strings must match the value's type
    // exactly.
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE("a{sas}"))) {
        g_variant_unref(value);
        return PlatformError::withMessage("GNOME Files' list of its windows' folders has an unknown form.");
    }
    std::map<std::string, std::vector<std::string>> folders;
    GVariantIter windows;
    g_variant_iter_init(&windows, value);
    gchar* window = nullptr;
    GVariantIter* uris = nullptr;
    // Unlike g_variant_iter_loop, g_variant_iter_next leaves freeing to the caller, so the window,
    // its iterator and each URI are released by hand in every round.
    while (g_variant_iter_next(&windows, "{sas}", &window, &uris)) {
        // Makes the entry even if no path follows: a window showing only the trash is listed with
        // no folders. The key is a copy, so the window's string can be freed next.
        std::vector<std::string>& shown = folders[window];
        g_free(window);
        gchar* uri = nullptr;
        while (g_variant_iter_next(uris, "s", &uri)) {
            GFile* file = g_file_new_for_uri(uri);
            // Places that are no local folder (the trash, a network share) have no path.
            if (gchar* path = g_file_get_path(file)) {
                shown.emplace_back(path);
                g_free(path);
            }
            g_object_unref(file);
            g_free(uri);
        }
        g_variant_iter_free(uris);
    }
    g_variant_unref(value);
    return folders;
}

Expected<std::vector<std::string>> GioNautilusWindowActions::windowPaths() {
    auto reply = bus_.call(kNautilusBusName, kWindowsPath, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                           "list GNOME Files' windows");
    if (!reply) return reply.error();
    // xml points into the reply, which must therefore stay until the document is parsed.
    const gchar* xml = nullptr;
    g_variant_get(*reply, "(&s)", &xml);
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
    g_variant_unref(*reply);
    if (node == nullptr) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
        return PlatformError::withMessage("Can't list GNOME Files' windows: " + message);
    }
    std::vector<std::string> paths;
    for (GDBusNodeInfo** child = node->nodes; child != nullptr && *child != nullptr; ++child) {
        // Child nodes carry relative names, so "1" becomes "/org/gnome/Nautilus/window/1", the
        // form activate takes.
        if ((*child)->path != nullptr) paths.push_back(std::string(kWindowsPath) + "/" + (*child)->path);
    }
    g_dbus_node_info_unref(node);
    return paths;
}

std::optional<PlatformError> GioNautilusWindowActions::activate(const std::string& windowPath,
                                                               const std::string& action) {
    // Stays empty: no platform data is sent. g_variant_new uses the builder up, so it needs no
    // clearing. The action's parameter list is empty too, and needs its element type spelled out
    // because there is no element to take it from.
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
    auto reply = bus_.call(kNautilusBusName, windowPath.c_str(), "org.gtk.Actions", "Activate",
                           g_variant_new("(s@ava{sv})", action.c_str(),
                                         g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0), &platformData),
                           ("activate " + action + " on the GNOME Files window " + windowPath).c_str());
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

// Flips the preference and puts it back, since it is the change that makes the views act and not
// the value. With false in force and nothing set by the user, true is written and then reset.
std::optional<PlatformError> GioNautilusWindowActions::retakeSorts() {
    if (preferences_ == nullptr) {
        // g_settings_new aborts the program on a schema that isn't installed: it is looked up first.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        // TRUE searches the parent sources as well, so a schema installed in another data
        // directory is found.
        GSettingsSchema* schema =
            source != nullptr ? g_settings_schema_source_lookup(source, kPreferencesSchema, TRUE) : nullptr;
        // GSettings also aborts on a key its schema lacks, so the key is checked along with the
        // schema.
        if (schema != nullptr && g_settings_schema_has_key(schema, kReversedByDefault)) {
            preferences_ = g_settings_new_full(schema, nullptr, nullptr);
        }
        // The settings object keeps its own reference to the schema, so the one from the lookup is
        // released either way.
        if (schema != nullptr) g_settings_schema_unref(schema);
        if (preferences_ == nullptr) {
            return PlatformError::withMessage("GNOME Files' preferences (" + std::string(kPreferencesSchema) +
                                              ") are not installed");
        }
    }
    if (!g_settings_is_writable(preferences_, kReversedByDefault)) {
        return PlatformError::withMessage("GNOME Files' preference " + std::string(kReversedByDefault) +
                                          " is locked");
    }
    // Put back as it was: the user's own value, or none (the default) when the user never set one.
    GVariant* own = g_settings_get_user_value(preferences_, kReversedByDefault);
    // g_settings_get_boolean gives the value in force, default included, so its opposite is a real
    // change even when the user set nothing.
    const bool flipped =
        g_settings_set_boolean(preferences_, kReversedByDefault, !g_settings_get_boolean(preferences_, kReversedByDefault));
    // Runs even if the flip failed, so each way out below leaves the user's setting as it was
    // found.
    if (own != nullptr) {
        g_settings_set_value(preferences_, kReversedByDefault, own);
        g_variant_unref(own);
    } else {
        // Writing the default instead would leave the user with a value of their own, which would
        // no longer follow the default.
        g_settings_reset(preferences_, kReversedByDefault);
    }
    // GSettings may write in the background; this waits until the pending writes are done, so they
    // are not lost if the program ends soon after.
    g_settings_sync();
    if (!flipped) {
        return PlatformError::withMessage("GNOME Files' preference " + std::string(kReversedByDefault) +
                                          " could not be changed");
    }
    return std::nullopt;
}

}  // namespace quorvel::nautilus
