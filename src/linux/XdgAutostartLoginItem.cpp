#include "linux/XdgAutostartLoginItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "linux/AtomicFile.h"
#include "xdg/XdgPaths.h"

namespace quorvel {
namespace {

std::string runningExecutable() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string("quorvel");
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string XdgAutostartLoginItem::programToStart(const std::string& running, const std::string& installed) {
    // A running program with its resources in ../share/quorvel is installed;
    // one run from a build tree gives way to the installed one, if any.
    const std::string folder = running.substr(0, running.find_last_of('/'));
    if (isFolder(folder + "/../share/quorvel")) return running;
    if (!installed.empty() && ::access(installed.c_str(), X_OK) == 0) return installed;
    return running;
}

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(programToStart(runningExecutable(), QUORVEL_INSTALLED_PROGRAM), "com.quorvel.app") {}

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string executablePath, std::string bundleIdentifier)
    : executablePath_(std::move(executablePath)), bundleIdentifier_(std::move(bundleIdentifier)) {}

std::string XdgAutostartLoginItem::entryPath() const {
    return xdg::configHome() + "/autostart/" + bundleIdentifier_ + ".desktop";
}

std::string XdgAutostartLoginItem::quotedExecArgument(const std::string& path) {
    // Inside the quotes the Exec rules escape " ` $ and \ with a backslash,
    // and a % is doubled, since a single one starts a field code even there;
    // then the value as a whole is a string value, whose own escaping doubles
    // every backslash once more.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

std::string XdgAutostartLoginItem::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvel\n"
           "Comment=Keeps the icons of Finder's icon views in order\n"
           "Icon=" + bundleIdentifier_ + "\n"
           // A session starts autostart entries before or after the panel as
           // it likes: the desktop front end waits for the tray.
           "Exec=" + quotedExecArgument(executablePath_) + " --desktop\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<PlatformError> XdgAutostartLoginItem::registerApp() {
    if (executablePath_.find_first_of("\n\r") != std::string::npos) {
        return PlatformError::withMessage("The program's path cannot be written into a desktop entry: " +
                                          executablePath_);
    }
    const std::string path = entryPath();
    if (auto error = xdg::createPrivateDirectories(path.substr(0, path.find_last_of('/')))) return error;
    return writeFileAtomically(path, entryText(), 0600);
}

std::optional<PlatformError> XdgAutostartLoginItem::unregisterApp() {
    const std::string path = entryPath();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        return PlatformError{"The login item could not be removed.",
                             "Could not remove " + path + ": " + errnoText(error) + " (errno " +
                                 std::to_string(error) + ")"};
    }
    return std::nullopt;
}

}  // namespace quorvel
