/*
 * Locates the resource folder from the running program's path, which it gets through /proc, trying
 * the build layout before the installed one.
 */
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
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    const std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::string resourceDirectoryBeside(const std::string& executableFolder) {
    const std::string buildTree = executableFolder + "/resources";
    if (isFolder(buildTree)) return buildTree;
    // Returned without a check, so the folder may not exist.
    return executableFolder + "/../share/quorvel";
}

std::string resourceDirectory() { return resourceDirectoryBeside(executableFolder()); }

}  // namespace quorvel
