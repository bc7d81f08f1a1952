#include "desktops/xfce/XfceFinder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "desktops/xfce/ThunarTerms.h"
#include "finder/FinderModel.h"
#include "finder/IconLayout.h"

namespace quorvel::xfce {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

constexpr const char* kThunarClass = "Thunar";
constexpr const char* kDesktopChannel = "xfce4-desktop";
constexpr const char* kIconStyle = "/desktop-icons/style";
constexpr int kFileIconsStyle = 2;
constexpr int kDefaultIconSize = 48;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parentOf(const std::string& folder) {
    const std::size_t slash = folder.find_last_of('/');
    return slash == 0 ? "/" : folder.substr(0, slash);
}

std::string thunarTitle(const std::string& folder) { return folder + " - Thunar"; }

bool sameCells(std::vector<IconCell> a, std::vector<IconCell> b) {
    const auto byGroup = [](const IconCell& x, const IconCell& y) { return x.group < y.group; };
    std::sort(a.begin(), a.end(), byGroup);
    std::sort(b.begin(), b.end(), byGroup);
    return a == b;
}

}  // namespace

XfceFinder::XfceFinder(XfceServices services, std::string desktopFolder, std::string configHome)
    : services_(services), desktopFolder_(std::move(desktopFolder)), iconFile_(std::move(configHome)) {}

Expected<std::vector<X11Window>> XfceFinder::thunarWindows() {
    auto all = services_.windows.windowsTopFirst();
    if (!all) return all.error();
    std::vector<X11Window> thunar;
    for (X11Window& w : *all) {
        if (w.wmClass == kThunarClass) thunar.push_back(std::move(w));
    }
    return thunar;
}

Expected<X11Window> XfceFinder::thunarWindow(int id) {
    auto windows = thunarWindows();
    if (!windows) return windows.error();
    for (X11Window& w : *windows) {
        if (static_cast<int>(w.id) == id) return std::move(w);
    }
    return error("Can't get Finder window id " + std::to_string(id) + ".");
}

Expected<std::vector<int>> XfceFinder::windowIdsFrontToBack() {
    auto windows = thunarWindows();
    if (!windows) return windows.error();
    std::vector<int> ids;
    for (const X11Window& w : *windows) ids.push_back(static_cast<int>(w.id));
    return ids;
}

Expected<std::string> XfceFinder::folderOf(int id) {
    if (id == kDesktopWindowId) return desktopFolder_;
    auto window = thunarWindow(id);
    if (!window) return window.error();
    const std::optional<std::string> folder = folderFromTitle(window->title);
    if (!folder) {
        return error("Can't get the folder of the Thunar window \u201c" + window->title +
                     "\u201d: its title shows no full path.");
    }
    if (!isFolder(*folder)) return error("The folder " + *folder + " of a Thunar window wasn't found.");
    return *folder;
}

Expected<ViewKind> XfceFinder::viewKindOf(int id) {
    if (id == kDesktopWindowId) return ViewKind::icon;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    auto viewType = services_.metadata.get(*folder, kViewTypeKey);
    if (!viewType) return viewType.error();
    return viewKindFromThunar(*viewType);
}

Expected<std::optional<ArrangeBy>> XfceFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktopArrangement_;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    auto column = services_.metadata.get(*folder, kSortColumnKey);
    if (!column) return column.error();
    return arrangeByFromThunar(*column);
}

std::optional<PlatformError> XfceFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) {
        if (view != ViewKind::icon) return error("The desktop is always shown in icon view.");
        return std::nullopt;
    }
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    return services_.metadata.set(*folder, kViewTypeKey, thunarViewType(view));
}

std::optional<PlatformError> XfceFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const ThunarSort sort = thunarSort(by);
    if (auto failed = services_.metadata.set(folder, kSortColumnKey, sort.column)) return failed;
    return services_.metadata.set(folder, kSortOrderKey, sort.order);
}

std::optional<PlatformError> XfceFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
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
    // Thunar always keeps a folder sorted: "not arranged" leaves its order as it is.
    if (!by) return std::nullopt;
    return sortFolder(*folder, *by);
}

std::optional<PlatformError> XfceFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return arrangeDesktop(by);
    auto window = thunarWindow(id);
    if (!window) return window.error();
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    // A Thunar window only shows its folder sorted, so cleaning up by a
    // criterion sorts the folder by it.
    if (auto failed = sortFolder(*folder, by)) return failed;
    // Thunar keeps what it read of a folder until the folder changes.
    if (auto failed = services_.metadata.announceChange(*folder)) return failed;
    return reenter(*window, *folder);
}

// Thunar reads a folder's settings when a window enters it: go up and come
// back, then give focus back to the window that had it.
std::optional<PlatformError> XfceFinder::reenter(const X11Window& window, const std::string& folder) {
    // The root has no folder above it; its settings show when it is next opened.
    if (folder == "/") return std::nullopt;
    auto previous = services_.windows.activeWindow();
    if (!previous) return previous.error();
    std::optional<PlatformError> failed = services_.windows.focus(window.id);
    if (!failed) failed = services_.windows.pressKey("alt+Up");
    if (!failed && !services_.windows.waitForTitle(window.id, thunarTitle(parentOf(folder)))) {
        failed = error("The Thunar window on " + folder + " did not go up to its parent folder.");
    }
    if (!failed) failed = services_.windows.pressKey("alt+Left");
    if (!failed && !services_.windows.waitForTitle(window.id, thunarTitle(folder))) {
        failed = error("The Thunar window on " + folder + " did not come back to its folder.");
    }
    if (*previous != 0 && *previous != window.id) {
        if (auto refocused = services_.windows.focus(*previous); refocused && !failed) failed = refocused;
    }
    return failed;
}

std::optional<PlatformError> XfceFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!isFolder(*canonical)) return error(*canonical + " is not a folder; only folders open in a window here.");
    return services_.bus.displayFolder(*canonical);
}

std::optional<PlatformError> XfceFinder::activate() {
    auto windows = thunarWindows();
    if (!windows) return windows.error();
    // Without a window there is nothing of Thunar's to bring forward.
    if (windows->empty()) return std::nullopt;
    return services_.windows.focus(windows->front().id);
}

std::optional<PlatformError> XfceFinder::arrangeDesktop(ArrangeBy by) {
    if (!services_.bus.nameHasOwner(kXfdesktopBusName)) {
        return error("xfdesktop is not running, so the desktop can't be arranged.");
    }
    std::vector<std::string> names;
    if (isFolder(desktopFolder_)) {
        auto entries = finder::readFolder(desktopFolder_, by);
        if (!entries) return entries.error();
        finder::sortEntries(*entries, by);
        for (finder::FolderEntry& entry : *entries) names.push_back(std::move(entry.name));
    }
    auto path = iconFile_.currentPath();
    if (!path) return path.error();
    const std::optional<int> areaHeight = areaHeightFromFileName(path->substr(path->find_last_of('/') + 1));
    if (!areaHeight) return error("Can't tell the screen size from xfdesktop's icon positions " + *path + ".");
    auto iconSize = services_.bus.xfconfInt(kDesktopChannel, "/desktop-icons/icon-size");
    if (!iconSize) return iconSize.error();
    auto before = iconFile_.read(*path);
    if (!before) return before.error();

    const int rows = gridRows(*areaHeight, iconSize->value_or(kDefaultIconSize));
    const auto current = parseIconCells(*before);
    const auto cells = arrangedCells(current, desktopFolder_, names, rows);
    // Already so (arranging, then cleaning up by the same criterion): no redraw.
    if (sameCells(current, cells)) return std::nullopt;
    if (auto failed = iconFile_.write(*path, iconCellsText(cells))) return failed;
    if (auto failed = redrawDesktopIcons()) {
        // Nothing half-done: the old positions go back.
        (void)iconFile_.write(*path, *before);
        return failed;
    }
    return std::nullopt;
}

// xfdesktop reads the positions file again when its file icons come back.
std::optional<PlatformError> XfceFinder::redrawDesktopIcons() {
    auto style = services_.bus.xfconfInt(kDesktopChannel, kIconStyle);
    if (!style) return style.error();
    const int shown = style->value_or(kFileIconsStyle);
    if (shown == 0) return std::nullopt;  // no icons on the desktop: they read the file when shown again
    if (auto failed = services_.bus.setXfconfInt(kDesktopChannel, kIconStyle, 0)) return failed;
    auto failed = services_.bus.setXfconfInt(kDesktopChannel, kIconStyle, shown);
    // The icons must not stay hidden: one more try before giving up.
    if (failed && !services_.bus.setXfconfInt(kDesktopChannel, kIconStyle, shown)) return std::nullopt;
    return failed;
}

std::optional<std::string> frontmostApplication(WindowSystem& windows, const std::string& fileManagerClass) {
    auto active = windows.activeWindow();
    if (!active || *active == 0) return std::nullopt;
    auto all = windows.windowsTopFirst();
    if (!all) return std::nullopt;
    for (const X11Window& w : *all) {
        if (w.id != *active) continue;
        if (w.wmClass == fileManagerClass) return std::string(finder::kFinderBundleId);
        return w.wmClass.empty() ? std::nullopt : std::optional<std::string>(w.wmClass);
    }
    return std::nullopt;
}

std::optional<PlatformError> prepareThunar(XfceBus& bus) {
    if (auto failed = bus.setXfconfBool("thunar", "/misc-full-path-in-window-title", true)) return failed;
    return bus.setXfconfBool("thunar", "/misc-directory-specific-settings", true);
}

}  // namespace quorvel::xfce
