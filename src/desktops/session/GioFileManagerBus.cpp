#include "desktops/session/GioFileManagerBus.h"

#include <fstream>

#include "desktops/session/GioBusCall.h"

namespace quorvel::session {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";

// The program name of a process, as the kernel keeps it.
std::string commandOf(unsigned pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

GioFileManagerBus::GioFileManagerBus(std::string program) : program_(std::move(program)) {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) {
        connectError_ = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
    }
}

GioFileManagerBus::~GioFileManagerBus() {
    if (bus_ != nullptr) g_object_unref(bus_);
}

std::optional<unsigned> GioFileManagerBus::processOf(const std::string& busName) {
    auto owner = callBus(bus_, connectError_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetNameOwner", g_variant_new("(s)", busName.c_str()), "ask the bus who owns a name");
    if (!owner) return std::nullopt;
    const gchar* unique = nullptr;
    g_variant_get(*owner, "(&s)", &unique);
    auto pid = callBus(bus_, connectError_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "GetConnectionUnixProcessID", g_variant_new("(s)", unique), "ask the bus for a process");
    g_variant_unref(*owner);
    if (!pid) return std::nullopt;
    guint32 id = 0;
    g_variant_get(*pid, "(u)", &id);
    g_variant_unref(*pid);
    return id;
}

bool GioFileManagerBus::ownsFileManagerName() {
    const auto pid = processOf(kFileManagerName);
    return pid && commandOf(*pid) == program_;
}

std::optional<PlatformError> GioFileManagerBus::showFolder(const std::string& folder) {
    GError* uriError = nullptr;
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &uriError);
    if (uri == nullptr) {
        const std::string message = uriError != nullptr ? uriError->message : "unknown error";
        if (uriError != nullptr) g_error_free(uriError);
        return PlatformError::withMessage("Can't name the folder " + folder + ": " + message);
    }
    const gchar* uris[] = {uri, nullptr};
    auto reply = callBus(bus_, connectError_, kFileManagerName, "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1", "ShowFolders", g_variant_new("(^ass)", uris, ""),
                               ("open the folder " + folder + " in " + program_).c_str());
    g_free(uri);
    if (!reply) return reply.error();
    g_variant_unref(*reply);
    return std::nullopt;
}

bool GioFileManagerBus::nameHasOwner(const std::string& name) {
    auto reply = callBus(bus_, connectError_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                               "ask the bus");
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(*reply, "(b)", &owned);
    g_variant_unref(*reply);
    return owned != FALSE;
}

}  // namespace quorvel::session
