/*
 * Reads and writes one named string attribute of a folder through GIO's blocking calls, and makes
 * the kernel report the folder as changed. The methods share no state: each takes the folder's
 * path and returns its failure as a PlatformError. Since set() does not announce what it wrote,
 * announceChange() is a separate call, of use after it.
 */
#include "desktops/session/GioFolderMetadata.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace quorvel::session {
namespace {

// Takes the error's message and frees it.
std::string messageOf(GError* error) {
    // The text belongs to the error, so it is copied before the error is freed.
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return message;
}

}  // namespace

Expected<std::optional<std::string>> GioFolderMetadata::get(const std::string& folder, const std::string& key) {
    GFile* file = g_file_new_for_path(folder.c_str());
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info(file, key.c_str(), G_FILE_QUERY_INFO_NONE, nullptr, &error);
    g_object_unref(file);
    if (info == nullptr) {
        return PlatformError::withMessage("Can't read the settings of the folder " + folder + ": " + messageOf(error));
    }
    std::optional<std::string> value;
    // An attribute that isn't set gives nullptr, and so an empty optional rather than an error.
    // The text belongs to info, so it is copied before info is let go.
    if (const char* text = g_file_info_get_attribute_string(info, key.c_str())) value = text;
    g_object_unref(info);
    return value;
}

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
        // The order is fixed: access time first, then modification time.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::utimensat(AT_FDCWD, folder.c_str(), times, 0) == 0) return std::nullopt;
    }
    // Reached when either stat or utimensat fails.
    return PlatformError::withMessage("Can't tell Thunar that the settings of " + folder + " changed: " +
                                      std::strerror(errno));
}

}  // namespace quorvel::session
