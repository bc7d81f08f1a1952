#include "linux/LinuxFileSystem.h"

#include <sys/stat.h>

#include "linux/AtomicFile.h"
#include "xdg/XdgPaths.h"

namespace quorvel {

bool LinuxFileSystem::fileExists(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

std::string LinuxFileSystem::homeDirectory() const { return xdg::homeDirectory(); }

std::vector<std::string> LinuxFileSystem::urlsForDirectory(StandardDirectory directory) const {
    switch (directory) {
        case StandardDirectory::downloads:
            return {xdg::userDirectory("XDG_DOWNLOAD_DIR", "Downloads")};
        case StandardDirectory::documents:
            return {xdg::userDirectory("XDG_DOCUMENTS_DIR", "Documents")};
        case StandardDirectory::applicationScripts:
            return {xdg::applicationScriptsDirectory()};
    }
    return {};
}

Expected<std::string> LinuxFileSystem::applicationScriptsDirectory() {
    const std::string path = xdg::applicationScriptsDirectory();
    if (auto error = xdg::createPrivateDirectories(path)) {
        PlatformError failure;
        failure.localizedDescription = "The Application Scripts folder could not be created.";
        failure.description = error->description;
        return failure;
    }
    return path;
}

std::optional<PlatformError> LinuxFileSystem::writeStringAtomically(const std::string& path,
                                                                    const std::string& text) {
    // The scripts are written again and again (the folder-open monitor's
    // every few seconds): an unchanged file is left as it is. A script file
    // is rewritten before every run, so it needs no flush to disk: after a
    // crash nothing reads it before it is written again.
    if (fileAlreadyHolds(path, text, 0600)) return std::nullopt;
    return writeFileAtomically(path, text, 0600, Durability::replacedOnly);
}

}  // namespace quorvel
