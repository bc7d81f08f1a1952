#include "desktops/common/FileManagerFinder.h"

#include <sys/stat.h>

#include "finder/FinderModel.h"

namespace quorvel::desktops {

using finder::ArrangeBy;
using finder::ViewKind;
using session::X11Window;

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileManagerFinder::FileManagerFinder(session::WindowSystem& windows, session::FolderMetadata& metadata,
                                     std::string desktopFolder, std::string viewKey)
    : windows_(windows), metadata_(metadata), desktopFolder_(std::move(desktopFolder)), viewKey_(std::move(viewKey)) {}

Expected<std::vector<X11Window>> FileManagerFinder::folderWindows() {
    auto all = windows_.windowsTopFirst();
    if (!all) return all.error();
    std::vector<X11Window> own;
    for (X11Window& w : *all) {
        if (isFolderWindow(w)) own.push_back(std::move(w));
    }
    return own;
}

Expected<X11Window> FileManagerFinder::folderWindow(int id) {
    auto windows = folderWindows();
    if (!windows) return windows.error();
    for (X11Window& w : *windows) {
        if (static_cast<int>(w.id) == id) return std::move(w);
    }
    return PlatformError::withMessage("Can't get Finder window id " + std::to_string(id) + ".");
}

Expected<std::vector<int>> FileManagerFinder::windowIdsFrontToBack() {
    auto windows = folderWindows();
    if (!windows) return windows.error();
    std::vector<int> ids;
    for (const X11Window& w : *windows) ids.push_back(static_cast<int>(w.id));
    return ids;
}

Expected<std::string> FileManagerFinder::folderOf(int id) {
    if (id == kDesktopWindowId) return desktopFolder_;
    auto window = folderWindow(id);
    if (!window) return window.error();
    return folderOfWindow(*window);
}

Expected<ViewKind> FileManagerFinder::viewKindOf(int id) {
    if (id == kDesktopWindowId) return ViewKind::icon;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    auto value = metadata_.get(*folder, viewKey_);
    if (!value) return value.error();
    return viewKindFrom(*value);
}

Expected<std::optional<ArrangeBy>> FileManagerFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktopArrangement_;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    return folderArrangement(*folder);
}

std::optional<PlatformError> FileManagerFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) {
        if (view != ViewKind::icon) return PlatformError::withMessage("The desktop is always shown in icon view.");
        return std::nullopt;
    }
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    return metadata_.set(*folder, viewKey_, viewValue(view));
}

std::optional<PlatformError> FileManagerFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
    if (id == kDesktopWindowId) {
        // Arranging lays the desktop out at once, as the stand-in's desktop does.
        if (by) {
            if (auto failed = arrangeDesktop(*by)) return failed;
        }
        desktopArrangement_ = by;
        return std::nullopt;
    }
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    // These file managers always keep a folder sorted: "not arranged" leaves its order as it is.
    if (!by) return std::nullopt;
    return sortFolder(*folder, *by);
}

std::optional<PlatformError> FileManagerFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return arrangeDesktop(by);
    auto window = folderWindow(id);
    if (!window) return window.error();
    auto folder = folderOfWindow(*window);
    if (!folder) return folder.error();
    // A window only shows its folder sorted, so cleaning up by a criterion sorts the folder by it.
    if (auto failed = sortFolder(*folder, by)) return failed;
    return showSorted(*window, *folder);
}

std::optional<PlatformError> FileManagerFinder::withFocus(std::uint32_t window,
                                                          const std::function<std::optional<PlatformError>()>& action) {
    auto previous = windows_.activeWindow();
    if (!previous) return previous.error();
    std::optional<PlatformError> failed = windows_.focus(window);
    if (!failed) failed = action();
    if (*previous != 0 && *previous != window) {
        if (auto refocused = windows_.focus(*previous); refocused && !failed) failed = refocused;
    }
    return failed;
}

std::optional<PlatformError> FileManagerFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!isFolder(*canonical)) {
        return PlatformError::withMessage(*canonical + " is not a folder; only folders open in a window here.");
    }
    return openFolder(*canonical);
}

std::optional<PlatformError> FileManagerFinder::activate() {
    auto windows = folderWindows();
    if (!windows) return windows.error();
    // Without a window there is nothing of the file manager's to bring forward.
    if (windows->empty()) return std::nullopt;
    return windows_.focus(windows->front().id);
}

}  // namespace quorvel::desktops
