/*
 * Answers questions about a file manager and sends it requests as D-Bus calls through one session
 * bus object, bus_. A program is recognised by going from a bus name to its owner, from there to a
 * process id, and from that to the name the kernel holds, which is compared with program_. Folders
 * travel as file: URIs. Replies are dropped once they have arrived, as only success or the error
 * matters to the caller.
 */
#include "desktops/session/GioFileManagerBus.h"

#include <gio/gio.h>

#include <fstream>

namespace quorvel::session {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
// A running file manager answers a ping at once; a user would not wait longer for one that is stopped.
constexpr int kPingTimeoutMs = 2000;

// The program name of a process, as the kernel keeps it.
std::string commandOf(unsigned pid) {
    // A process that has ended leaves no file to read, and the name is then empty. Linux cuts this
    // name to 15 bytes, so program_ matches only in that form.
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The file: URI of a folder; the caller frees it.
Expected<gchar*> uriOf(const std::string& folder) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &error);
    if (uri != nullptr) return uri;
    const std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return PlatformError::withMessage("Can't name the folder " + folder + ": " + message);
}

// A GApplication's object path: its name with dots as slashes ("org.Nemo" is at "/org/Nemo").
std::string applicationPath(const std::string& busName) {
    std::string path = "/" + busName;
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return path;
}

}  // namespace

GioFileManagerBus::GioFileManagerBus(std::string program) : program_(std::move(program)) {}

std::optional<PlatformError> GioFileManagerBus::unreachable() { return bus_.unreachable(); }

// Takes two steps: the name's current owner, then that connection's process. A failure in the
// second step, such as the owner leaving in between, looks the same to the caller as a name
// without an owner.
std::optional<unsigned> GioFileManagerBus::processOf(const std::string& busName) {
    const auto owner = bus_.ownerOf(busName.c_str());
    if (!owner) return std::nullopt;
    auto pid = bus_.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", g_variant_new("(s)", owner->c_str()),
                         "ask the bus for a process");
    if (!pid) return std::nullopt;
    guint32 id = 0;
    g_variant_get(*pid, "(u)", &id);
    g_variant_unref(*pid);
    return id;
}

// An owner alone is not enough, since another file manager may hold this shared name; its process
// must also carry our program's name.
bool GioFileManagerBus::ownsFileManagerName() {
    const auto pid = processOf(kFileManagerName);
    return pid && commandOf(*pid) == program_;
}

std::optional<PlatformError> GioFileManagerBus::showFolder(const std::string& folder) {
    auto named = uriOf(folder);
    if (!named) return named.error();
    gchar* uri = *named;
    // The array ends with a null because "^as" in the format below reads a null-terminated list of
    // C strings.
    const gchar* uris[] = {uri, nullptr};
    auto reply = bus_.call(kFileManagerName, "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                           "ShowFolders", g_variant_new("(^ass)", uris, ""),
                           ("open the folder " + folder + " in " + program_).c_str());
    // Freed before the reply is looked at, so that success and failure both let it go.
    g_free(uri);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

std::optional<PlatformError> GioFileManagerBus::openInApplication(const std::string& busName,
                                                                 const std::string& folder) {
    auto named = uriOf(folder);
    if (!named) return named.error();
    gchar* uri = *named;
    const gchar* uris[] = {uri, nullptr};
    GVariantBuilder platformData;
    // The dictionary stays empty, but it needs its type set here, as there are no entries to infer
    // it from.
    g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
    const std::string path = applicationPath(busName);
    // g_variant_new consumes the builder, so it needs no clearing afterwards. For "org.Nemo" the
    // call goes to the object "/org/Nemo".
    auto reply = bus_.call(busName.c_str(), path.c_str(), "org.freedesktop.Application", "Open",
                           g_variant_new("(^asa{sv})", uris, &platformData),
                           ("open the folder " + folder + " in " + program_).c_str());
    g_free(uri);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

std::optional<PlatformError> GioFileManagerBus::ping(const std::string& busName) {
    // A ping to a name without an owner would have the bus start the program.
    if (!nameHasOwner(busName)) return PlatformError::withMessage(program_ + " is not running (" + busName + ")");
    const std::string what = "reach " + program_;
    // Ping takes no arguments and belongs to the standard Peer interface, so the file manager
    // needs no object of its own for it. The short limit replaces the usual one for calls, as a
    // stopped program would otherwise hold up the caller for longer.
    auto reply = bus_.call(busName.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping", nullptr, what.c_str(), nullptr,
                           kPingTimeoutMs);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

bool GioFileManagerBus::nameHasOwner(const std::string& name) { return bus_.nameHasOwner(name.c_str()); }

}  // namespace quorvel::session
