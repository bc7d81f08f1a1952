/*
 * Reads and writes per-folder settings as GIO file attributes, and calls Xfconf, Thunar and the
 * bus itself over the session bus. The D-Bus methods go through callBus(), which turns a missing
 * connection, a timeout or a remote error into a PlatformError and otherwise hands over a reply
 * that the caller must unref. The connection is opened once in the constructor; if that fails, the
 * reason is kept and becomes part of each later call's error. Everything blocks the calling
 * thread.
 */
#include "desktops/xfce/GioServices.h"
#include "desktops/xfce/GioBusCall.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quorvel::xfce {
namespace {

// A running program answers a ping at once; a user would not wait longer for one that is stopped.
constexpr int kPingTimeoutMs = 2000;

// Takes the error's message and frees it.
std::string messageOf(GError* error) {
    // The text is copied before g_error_free releases it, so the error must not be used after this
    // call.
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return message;
}

}  // namespace

// Three outcomes: an error when the folder can't be queried, an empty optional when it can but has
// no string under this key, and otherwise the value. The key is the full GIO attribute name and
// also serves as the query, so only that attribute is fetched.
Expected<std::optional<std::string>> GioFolderMetadata::get(const std::string& folder, const std::string& key) {
    GFile* file = g_file_new_for_path(folder.c_str());
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info(file, key.c_str(), G_FILE_QUERY_INFO_NONE, nullptr, &error);
    g_object_unref(file);
    if (info == nullptr) {
        return PlatformError::withMessage("Can't read the settings of the folder " + folder + ": " + messageOf(error));
    }
    std::optional<std::string> value;
    // The string belongs to info, so it is copied into value before the unref.
    if (const char* text = g_file_info_get_attribute_string(info, key.c_str())) value = text;
    g_object_unref(info);
    return value;
}

// Stores the value as a string attribute, the type that get() reads back. It does not notify the
// folder's watchers by itself; announceChange() is the step for that.
std::optional<PlatformError> GioFolderMetadata::set(const std::string& folder, const std::string& key,
                                                    const std::string& value) {
    GFile* file = g_file_new_for_path(folder.c_str());
    GError* error = nullptr;
    const gboolean done =
        g_file_set_attribute_string(file, key.c_str(), value.c_str(), G_FILE_QUERY_INFO_NONE, nullptr, &error);
    g_object_unref(file);
    if (done) return std::nullopt;
    return PlatformError::withMessage("Can't change the settings of the folder " + folder +
                                      " (is the metadata service gvfsd-metadata installed?): " + messageOf(error));
}

std::optional<PlatformError> GioFolderMetadata::announceChange(const std::string& folder) {
    // Setting the times to what they are changes nothing a user sees, but the
    // kernel reports an attribute change to every watcher of the folder.
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        // utimensat expects the access time first and the modification time second.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::utimensat(AT_FDCWD, folder.c_str(), times, 0) == 0) return std::nullopt;
    }
    // errno comes from whichever of the two calls failed, since utimensat runs only after stat
    // succeeded.
    return PlatformError::withMessage("Can't tell Thunar that the settings of " + folder + " changed: " +
                                      std::strerror(errno));
}

// One blocking call; the reply, or the error's message.
Expected<GVariant*> callBus(GDBusConnection* bus, const std::string& connectError, const char* name, const char* path,
                            const char* interface, const char* method, GVariant* parameters, const char* what,
                            std::string* remoteError, int timeoutMs) {
    if (bus == nullptr) {
        // g_variant_new returns a floating reference that the call below would have consumed. With
        // no call to take it, it is sunk and released here, so callers never free their
        // parameters.
        if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
        return PlatformError::withMessage(std::string("Can't ") + what + ": no session bus (" + connectError + ").");
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
    if (reply == nullptr) {
        // A timeout gets its own wording, and remoteError stays untouched. The error is freed by
        // hand because messageOf() is not reached on this path.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
            g_error_free(error);
            return PlatformError::withMessage(std::string("Can't ") + what + ": " + name +
                                              " does not answer (the program may be stopped or busy).");
        }
        // Lets a caller tell one D-Bus error from another by name instead of by message. The name
        // is null for errors that arose locally, and then remoteError keeps what it held. It has
        // to be read before messageOf() frees the error.
        if (remoteError != nullptr && error != nullptr) {
            if (gchar* name = g_dbus_error_get_remote_error(error)) {
                *remoteError = name;
                g_free(name);
            }
        }
        return PlatformError::withMessage(std::string("Can't ") + what + ": " + messageOf(error));
    }
    return reply;
}

// A failure is not reported here: bus_ stays null, and callBus() checks for that.
GioXfceBus::GioXfceBus() {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) connectError_ = messageOf(error);
}

GioXfceBus::~GioXfceBus() {
    // GLib shares the session connection within the process, so this gives up one reference and
    // does not close it for other users.
    if (bus_ != nullptr) g_object_unref(bus_);
}

namespace {

// Takes over the floating value: the "v" in the tuple consumes it, and callBus() consumes the
// tuple. The reply holds nothing of interest, but still has to be released.
std::optional<PlatformError> setXfconf(GDBusConnection* bus, const std::string& connectError,
                                       const std::string& channel, const std::string& property, GVariant* value) {
    const std::string what = "change the Xfce setting " + channel + " " + property;
    auto reply = callBus(bus, connectError, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty",
                      g_variant_new("(ssv)", channel.c_str(), property.c_str(), value), what.c_str());
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

}  // namespace

std::optional<PlatformError> GioXfceBus::setXfconfBool(const std::string& channel, const std::string& property,
                                                       bool value) {
    return setXfconf(bus_, connectError_, channel, property, g_variant_new_boolean(value));
}

std::optional<PlatformError> GioXfceBus::setXfconfInt(const std::string& channel, const std::string& property,
                                                      int value) {
    return setXfconf(bus_, connectError_, channel, property, g_variant_new_int32(value));
}

// An unset property is a normal result, an empty optional, recognised by the remote error's name;
// other failures are returned as errors. A property of a type other than the two integer types
// also gives an empty optional.
Expected<std::optional<int>> GioXfceBus::xfconfInt(const std::string& channel, const std::string& property) {
    std::string remoteError;
    // The temporary string behind the description lives until the whole call expression ends, so
    // its c_str() stays valid during the call.
    auto reply = callBus(bus_, connectError_, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
                      g_variant_new("(ss)", channel.c_str(), property.c_str()),
                      ("read the Xfce setting " + channel + " " + property).c_str(), &remoteError);
    if (!reply) {
        if (remoteError == "org.xfce.Xfconf.Error.PropertyNotFound") return std::optional<int>{};
        return reply.error();
    }
    GVariant* value = nullptr;
    // Unpacks the variant and returns a new reference to the inner value, so both value and the
    // reply are released below.
    g_variant_get(*reply, "(v)", &value);
    std::optional<int> result;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) result = g_variant_get_int32(value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) result = static_cast<int>(g_variant_get_uint32(value));
    g_variant_unref(value);
    g_variant_unref(*reply);
    return result;
}

std::optional<PlatformError> GioXfceBus::displayFolder(const std::string& folder) {
    GError* uriError = nullptr;
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &uriError);
    if (uri == nullptr) return PlatformError::withMessage("Can't name the folder " + folder + ": " + messageOf(uriError));
    const char* display = g_getenv("DISPLAY");
    auto reply = callBus(bus_, connectError_, "org.xfce.FileManager", "/org/xfce/FileManager", "org.xfce.FileManager",
                      "DisplayFolder", g_variant_new("(sss)", uri, display != nullptr ? display : "", ""),
                      ("open the folder " + folder + " in Thunar").c_str());
    // g_variant_new copied the text, and the call is over, so the URI is freed on success and
    // failure alike.
    g_free(uri);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

// Succeeds only if the program answers within kPingTimeoutMs, which tells a running program from
// one that holds its name but is stopped.
std::optional<PlatformError> GioXfceBus::ping(const std::string& name) {
    // A ping to a name without an owner would have the bus start the program.
    if (!nameHasOwner(name)) return PlatformError::withMessage(name + " has no owner on the session bus");
    const std::string what = "reach " + name;
    auto reply = callBus(bus_, connectError_, name.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping", nullptr,
                         what.c_str(), nullptr, kPingTimeoutMs);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

// Also false when the bus can't be asked, so false does not prove that the name is free; ping()
// then reports it as having no owner.
bool GioXfceBus::nameHasOwner(const std::string& name) {
    auto reply = callBus(bus_, connectError_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "NameHasOwner", g_variant_new("(s)", name.c_str()), "ask the bus");
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(*reply, "(b)", &owned);
    g_variant_unref(*reply);
    return owned != FALSE;
}

}  // namespace quorvel::xfce
