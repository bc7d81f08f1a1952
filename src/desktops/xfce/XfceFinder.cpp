#include "desktops/xfce/XfceFinder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "desktops/xfce/ThunarTerms.h"
#include "finder/FinderModel.h"
#include "finder/IconLayout.h"

namespace quorvel::xfce {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

constexpr const char* kDesktopChannel = "xfce4-desktop";
constexpr const char* kIconStyle = "/desktop-icons/style";
constexpr int kFileIconsStyle = 2;
// How long Thunar is given to read a changed folder's information when its
// window's title can't be watched (or is never set again): the time that
// was seen to be enough on a busy machine.
constexpr std::chrono::milliseconds kFolderReadBound{250};

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

bool sameCells(std::vector<IconCell> a, std::vector<IconCell> b) {
    const auto byGroup = [](const IconCell& x, const IconCell& y) { return x.group < y.group; };
    std::sort(a.begin(), a.end(), byGroup);
    std::sort(b.begin(), b.end(), byGroup);
    return a == b;
}

}  // namespace

XfceFinder::XfceFinder(desktops::SessionServices services, XfceBus& bus, std::string desktopFolder,
                       std::string configHome)
    : FileManagerFinder(services, {"Thunar", kThunarBusName, session::FolderWidget::locationEntry, kViewTypeKey},
                        std::move(desktopFolder)),
      xfceBus_(bus),
      iconFile_(std::move(configHome)) {}

// Every frame of Thunar's is a folder window; its dialogs are not frames.
bool XfceFinder::isFolderWindow(const session::X11Window&) const { return true; }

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

// Thunar reads a folder's settings again when the folder changes and the
// window reloads it: a change of the folder's change time alone, then the
// window's own Reload button (hidden from the tool bar, but there). Its
// Reload applies the settings Thunar read with the folder's information,
// which it reads again on its own main loop once it hears of the change, and
// then sets the window's title anew: the press waits for that title.
std::optional<PlatformError> XfceFinder::showSorted(const session::ProgramWindow& window, const std::string& folder) {
    (void)accessibility_.watchTitle(window.accessible.handle);  // unwatched, the whole bound is waited
    if (auto failed = metadata_.announceChange(folder)) return failed;
    (void)accessibility_.awaitTitle(window.accessible.handle, kFolderReadBound);
    return press(window, {session::Control::Kind::button, {"Reload"}});
}

std::optional<PlatformError> XfceFinder::openFolder(const std::string& folder) { return xfceBus_.displayFolder(folder); }

std::optional<PlatformError> XfceFinder::arrangeDesktop(ArrangeBy by) {
    if (!xfceBus_.nameHasOwner(kXfdesktopBusName)) {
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
    auto iconSize = xfceBus_.xfconfInt(kDesktopChannel, "/desktop-icons/icon-size");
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
    auto style = xfceBus_.xfconfInt(kDesktopChannel, kIconStyle);
    if (!style) return style.error();
    const int shown = style->value_or(kFileIconsStyle);
    if (shown == 0) return std::nullopt;  // no icons on the desktop: they read the file when shown again
    if (auto failed = xfceBus_.setXfconfInt(kDesktopChannel, kIconStyle, 0)) return failed;
    auto failed = xfceBus_.setXfconfInt(kDesktopChannel, kIconStyle, shown);
    // The icons must not stay hidden: one more try before giving up.
    if (failed && !xfceBus_.setXfconfInt(kDesktopChannel, kIconStyle, shown)) return std::nullopt;
    return failed;
}

std::optional<PlatformError> prepareThunar(XfceBus& bus) {
    return bus.setXfconfBool("thunar", "/misc-directory-specific-settings", true);
}

}  // namespace quorvel::xfce
