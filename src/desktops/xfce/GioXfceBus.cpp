/*
 * Changes and reads Xfce settings through Xfconf and opens folders in Thunar, with the calls made
 * through the session bus object held in bus_. Each method builds its parameters, makes one call
 * and either passes the error on or unpacks and releases the reply. An unset setting is told from
 * a failed read by the D-Bus error's name.
 */
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/xfce/ThunarTerms.h"

#include <gio/gio.h>

namespace quorvel::xfce {
namespace {

// Takes the error's message and frees it.
std::string messageOf(GError* error) {
    // Copied first, because the message is freed together with the error.
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return message;
}

// The value arrives as a floating reference and is consumed by the "v" of the tuple, so the
// callers don't release it.
std::optional<PlatformError> setXfconf(const session::GioSessionBus& bus, const std::string& channel,
                                       const std::string& property, GVariant* value) {
    const std::string what = "change the Xfce setting " + channel + " " + property;
    auto reply = bus.call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty",
                          g_variant_new("(ssv)", channel.c_str(), property.c_str(), value), what.c_str());
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

}  // namespace

std::optional<PlatformError> GioXfceBus::setXfconfBool(const std::string& channel, const std::string& property,
                                                       bool value) {
    return setXfconf(bus_, channel, property, g_variant_new_boolean(value));
}

std::optional<PlatformError> GioXfceBus::setXfconfInt(const std::string& channel, const std::string& property,
                                                      int value) {
    return setXfconf(bus_, channel, property, g_variant_new_int32(value));
}

// Gives an empty optional both for a property that does not exist and for one that is not a 32-bit
// integer; an error means that the read itself failed.
Expected<std::optional<int>> GioXfceBus::xfconfInt(const std::string& channel, const std::string& property) {
    std::string remoteError;
    auto reply = bus_.call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
                           g_variant_new("(ss)", channel.c_str(), property.c_str()),
                           ("read the Xfce setting " + channel + " " + property).c_str(), &remoteError);
    if (!reply) {
        if (remoteError == "org.xfce.Xfconf.Error.PropertyNotFound") return std::optional<int>{};
        return reply.error();
    }
    GVariant* value = nullptr;
    // Hands out a reference of its own to the inner value, which is why two unrefs follow.
    g_variant_get(*reply, "(v)", &value);
    std::optional<int> result;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) result = g_variant_get_int32(value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) result = static_cast<int>(g_variant_get_uint32(value));
    g_variant_unref(value);
    g_variant_unref(*reply);
    return result;
}

// The folder must be an absolute path, or the conversion to a URI fails before any call is made.
std::optional<PlatformError> GioXfceBus::displayFolder(const std::string& folder) {
    GError* uriError = nullptr;
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &uriError);
    if (uri == nullptr) return PlatformError::withMessage("Can't name the folder " + folder + ": " + messageOf(uriError));
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    const char* x11 = g_getenv("DISPLAY");
    // With WAYLAND_DISPLAY set, the name sent is empty even if DISPLAY is set too; with only
    // DISPLAY at ":0", ":0" is sent.
    const std::string display = thunarDisplayName(wayland != nullptr ? wayland : "", x11 != nullptr ? x11 : "");
    auto reply = bus_.call("org.xfce.FileManager", "/org/xfce/FileManager", "org.xfce.FileManager", "DisplayFolder",
                           g_variant_new("(sss)", uri, display.c_str(), ""),
                           ("open the folder " + folder + " in Thunar").c_str());
    g_free(uri);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

bool GioXfceBus::nameHasOwner(const std::string& name) { return bus_.nameHasOwner(name.c_str()); }

}  // namespace quorvel::xfce
