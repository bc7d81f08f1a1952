/*
 * Works out where the user's files belong and creates folders there on request. Each base
 * directory comes from an environment variable or from the home directory, and the program's own
 * places are built on top of those. User folders such as the desktop have one more source, a line
 * in a settings file under the config directory. Nothing is cached, so a changed environment shows
 * in the next call.
 */
#include "xdg/XdgPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace quorvel::xdg {
namespace {

std::optional<std::string> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // Testing the first character also turns away an empty value, whose first character is the
    // terminator.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

std::string baseDirectory(const char* variable, const char* homeRelative) {
    if (auto value = absoluteVariable(variable)) return *value;
    return homeDirectory() + "/" + homeRelative;
}

// One value of user-dirs.dirs: "$HOME/Something" or "/absolute", in double quotes.
std::optional<std::string> userDirsValue(const std::string& variable) {
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = variable + "=";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::string value = line.substr(prefix.size());
        // The first line for the variable decides; if it is malformed, later ones are not tried.
        // The length test keeps a lone quote, which is both first and last character, from making
        // size() - 2 wrap around.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it kept, so \" yields a quote. A
            // backslash at the very end has nothing to escape and stays.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        // Cutting 5 characters removes "$HOME" but leaves the slash: "$HOME/Bureau" becomes the
        // home directory followed by "/Bureau".
        if (unescaped.rfind("$HOME/", 0) == 0) return homeDirectory() + unescaped.substr(5);
        if (unescaped == "$HOME") return homeDirectory();
        if (!unescaped.empty() && unescaped.front() == '/') return unescaped;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string homeDirectory() {
    if (auto home = absoluteVariable("HOME")) return *home;
    // The entry lives in storage owned by the C library that later calls may overwrite; returning
    // a string copies the path out in time.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::string configHome() { return baseDirectory("XDG_CONFIG_HOME", ".config"); }
std::string dataHome() { return baseDirectory("XDG_DATA_HOME", ".local/share"); }
std::string stateHome() { return baseDirectory("XDG_STATE_HOME", ".local/state"); }

std::string userDirectory(const std::string& variable, const std::string& fallback) {
    if (auto value = absoluteVariable(variable.c_str())) return *value;
    if (auto value = userDirsValue(variable)) return *value;
    return homeDirectory() + "/" + fallback;
}

std::string applicationScriptsDirectory() { return dataHome() + "/quorvel/Application Scripts"; }
std::string stateDirectory() { return stateHome() + "/quorvel"; }
std::string desktopDirectory() { return userDirectory("XDG_DESKTOP_DIR", "Desktop"); }

std::optional<PlatformError> createPrivateDirectories(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return PlatformError::withMessage("Not an absolute directory path: " + path);
    }
    std::vector<std::string> missing;
    std::string current = path;
    while (current.size() > 1 && current.back() == '/') current.pop_back();
    struct stat info {};
    // Climbs until something exists, noting each level on the way. For /a/b/c where only /a
    // exists, missing holds /a/b/c and then /a/b.
    while (current.size() > 1 && ::stat(current.c_str(), &info) != 0) {
        missing.push_back(current);
        current = current.substr(0, current.find_last_of('/'));
        // The parent of "/a" comes out as an empty string, which stands for the root.
        if (current.empty()) current = "/";
    }
    // Collected from the deepest up, so walked backwards: a parent must exist before its child can
    // be made.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have created the folder since the check
        // above.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            return PlatformError::withMessage("Could not create the folder " + *it + ": " + std::strerror(errno));
        }
    }
    // Covers a path that already existed as a plain file, and an EEXIST above that was not caused
    // by a folder.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return PlatformError::withMessage("Not a folder: " + path);
    }
    return std::nullopt;
}

}  // namespace quorvel::xdg
