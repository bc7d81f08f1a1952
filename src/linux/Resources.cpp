#include "linux/Resources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace quorvel {
namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    const std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::string resourceDirectory() {
    const std::string folder = executableFolder();
    if (!folder.empty()) {
        for (const char* relative : {"/resources", "/../share/quorvel/resources"}) {
            if (isFolder(folder + relative)) return folder + relative;
        }
    }
    return QUORVEL_SOURCE_RESOURCE_DIR;
}

}  // namespace quorvel
