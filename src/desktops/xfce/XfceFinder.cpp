#include "desktops/xfce/XfceFinder.h"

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

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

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
    : FileManagerFinder(services.windows, services.metadata, std::move(desktopFolder), kViewTypeKey),
      bus_(services.bus),
      iconFile_(std::move(configHome)) {}

bool XfceFinder::isFolderWindow(const X11Window& window) const { return window.wmClass == kThunarClass; }

Expected<std::string> XfceFinder::folderOfWindow(const X11Window& window) {
    const std::optional<std::string> folder = folderFromTitle(window.title);
    if (!folder) {
        return error("Can't get the folder of the Thunar window \u201c" + window.title +
                     "\u201d: its title shows no full path.");
    }
    if (!desktops::isFolder(*folder)) return error("The folder " + *folder + " of a Thunar window wasn't found.");
    return *folder;
}

std::string XfceFinder::viewValue(ViewKind view) const { return thunarViewType(view); }

ViewKind XfceFinder::viewKindFrom(const std::optional<std::string>& value) const { return viewKindFromThunar(value); }

Expected<std::optional<ArrangeBy>> XfceFinder::folderArrangement(const std::string& folder) {
    auto column = metadata_.get(folder, kSortColumnKey);
    if (!column) return column.error();
    return arrangeByFromThunar(*column);
}

std::optional<PlatformError> XfceFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const ThunarSort sort = thunarSort(by);
    if (auto failed = metadata_.set(folder, kSortColumnKey, sort.column)) return failed;
    return metadata_.set(folder, kSortOrderKey, sort.order);
}

// Thunar reads a folder's settings when a window enters it, and keeps what
// it read until the folder changes: announce a change, go up and come back.
std::optional<PlatformError> XfceFinder::showSorted(const X11Window& window, const std::string& folder) {
    if (auto failed = metadata_.announceChange(folder)) return failed;
    // The root has no folder above it; its settings show when it is next opened.
    if (folder == "/") return std::nullopt;
    return withFocus(window.id, [&]() -> std::optional<PlatformError> {
        if (auto failed = windows_.pressKey("alt+Up")) return failed;
        if (!windows_.waitForTitle(window.id, thunarTitle(parentOf(folder)))) {
            return error("The Thunar window on " + folder + " did not go up to its parent folder.");
        }
        if (auto failed = windows_.pressKey("alt+Left")) return failed;
        if (!windows_.waitForTitle(window.id, thunarTitle(folder))) {
            return error("The Thunar window on " + folder + " did not come back to its folder.");
        }
        return std::nullopt;
    });
}

std::optional<PlatformError> XfceFinder::checkAnswering() {
    if (auto silent = bus_.ping(kThunarBusName)) {
        return error("Thunar does not answer, so nothing was sorted (" + silent->description + ")");
    }
    return std::nullopt;
}

std::optional<PlatformError> XfceFinder::openFolder(const std::string& folder) { return bus_.displayFolder(folder); }

std::optional<PlatformError> XfceFinder::arrangeDesktop(ArrangeBy by) {
    if (!bus_.nameHasOwner(kXfdesktopBusName)) {
        return error("xfdesktop is not running, so the desktop can't be arranged.");
    }
    std::vector<std::string> names;
    if (desktops::isFolder(desktopFolder_)) {
        auto entries = finder::readFolder(desktopFolder_, by);
        if (!entries) return entries.error();
        finder::sortEntries(*entries, by);
        for (finder::FolderEntry& entry : *entries) names.push_back(std::move(entry.name));
    }
    auto path = iconFile_.currentPath();
    if (!path) return path.error();
    const std::optional<int> areaHeight = areaHeightFromFileName(path->substr(path->find_last_of('/') + 1));
    if (!areaHeight) return error("Can't tell the screen size from xfdesktop's icon positions " + *path + ".");
    auto iconSize = bus_.xfconfInt(kDesktopChannel, "/desktop-icons/icon-size");
    if (!iconSize) return iconSize.error();
    auto before = iconFile_.read(*path);
    if (!before) return before.error();

    const int rows = gridRows(*areaHeight, desktopIconSize(*iconSize));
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
    auto style = bus_.xfconfInt(kDesktopChannel, kIconStyle);
    if (!style) return style.error();
    const int shown = style->value_or(kFileIconsStyle);
    if (shown == 0) return std::nullopt;  // no icons on the desktop: they read the file when shown again
    if (auto failed = bus_.setXfconfInt(kDesktopChannel, kIconStyle, 0)) return failed;
    auto failed = bus_.setXfconfInt(kDesktopChannel, kIconStyle, shown);
    // The icons must not stay hidden: one more try before giving up.
    if (failed && !bus_.setXfconfInt(kDesktopChannel, kIconStyle, shown)) return std::nullopt;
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
