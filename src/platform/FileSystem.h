#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel {

// The user's standard directories that the system asks for.
enum class StandardDirectory {
    downloads = 15,            // NSDownloadsDirectory
    documents = 9,             // NSDocumentDirectory
    applicationScripts = 23,   // NSApplicationScriptsDirectory
};

// The file manager: existence checks, standard directories and atomic text writes.
// Paths are POSIX paths.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True when anything (file or directory) exists at the path exactly as given.
    virtual bool fileExists(const std::string& path) const = 0;
    virtual std::string homeDirectory() const = 0;
    // The user-domain locations of a standard directory; may be empty.
    virtual std::vector<std::string> urlsForDirectory(StandardDirectory directory) const = 0;
    // The application's own scripts folder, created when missing.
    virtual Expected<std::string> applicationScriptsDirectory() = 0;
    // Replaces the file's whole content as UTF-8, never leaving it half-written.
    // Returns the error, or nothing on success.
    virtual std::optional<PlatformError> writeStringAtomically(const std::string& path,
                                                               const std::string& text) = 0;
};

}  // namespace quorvel
