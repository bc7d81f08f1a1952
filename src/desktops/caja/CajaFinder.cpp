#include "desktops/caja/CajaFinder.h"

#include <algorithm>

#include "desktops/caja/CajaTerms.h"
#include "desktops/common/GuardedFile.h"
#include "finder/IconLayout.h"

namespace quorvel::caja {
namespace {

using desktops::isFolder;
using finder::ArrangeBy;
using finder::ViewKind;
using session::X11Window;

constexpr const char* kDesktopInstance = "desktop_window";
constexpr std::size_t kMaxDesktopMetadataBytes = 1024 * 1024;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

}  // namespace

CajaFinder::CajaFinder(desktops::SessionServices services, std::string desktopFolder, std::string desktopMetadataFile)
    : FileManagerFinder(services, {"Caja", kCajaBusName, session::FolderWidget::locationEntry, kViewKey},
                        std::move(desktopFolder)),
      desktopMetadataFile_(std::move(desktopMetadataFile)) {}

bool CajaFinder::isFolderWindow(const X11Window& window) const { return window.wmInstance != kDesktopInstance; }

std::string CajaFinder::viewValue(ViewKind view) const { return cajaViewId(view); }

ViewKind CajaFinder::viewKindFrom(const std::optional<std::string>& value) const { return viewKindFromCaja(value); }

std::string CajaFinder::viewItem(ViewKind view) const { return cajaViewItem(view); }

Expected<std::optional<ArrangeBy>> CajaFinder::folderArrangement(const std::string& folder) {
    auto sortBy = metadata_.get(folder, kSortByKey);
    if (!sortBy) return sortBy.error();
    return arrangeByFromCaja(*sortBy);
}

std::optional<PlatformError> CajaFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const CajaSort sort = cajaSort(by);
    if (auto failed = metadata_.set(folder, kSortByKey, sort.sortBy)) return failed;
    return metadata_.set(folder, kSortReversedKey, sort.reversed ? "true" : "false");
}

// Caja's View menu switches a window's view and sorts it at once (and stores
// the view and the order as the folder's); Caja reads a folder's metadata
// again when its window reloads, which blanks the view for a tenth of a
// second or more.
std::optional<PlatformError> CajaFinder::showSorted(const session::ProgramWindow& window, const std::string& folder) {
    return sortInViewOrReload(window, folder, {session::Control::Kind::button, {"Reload"}});
}

std::optional<PlatformError> CajaFinder::openFolder(const std::string& folder) {
    // Another file manager may hold the name; asking it would open its window, not Caja's.
    if (!bus_.ownsFileManagerName()) {
        return error("Can't open " + folder +
                     " in Caja: org.freedesktop.FileManager1 on the session bus does not belong to Caja.");
    }
    return bus_.showFolder(folder);
}

// Read only: Caja holds the file in memory and writes it back.
std::optional<std::set<DesktopCell>> CajaFinder::ownIconCells() const {
    desktops::GuardedFile file(desktopMetadataFile_, kMaxDesktopMetadataBytes, "Caja's desktop layout");
    auto text = file.read();
    if (!text || !*text) return std::nullopt;
    return cajaOwnIconCells(**text);
}

std::optional<PlatformError> CajaFinder::arrangeDesktop(ArrangeBy by) {
    auto all = programWindows();
    if (!all) return all.error();
    const auto desktop = std::find_if(all->begin(), all->end(), [](const session::ProgramWindow& w) {
        return w.x11.wmInstance == kDesktopInstance;
    });
    if (desktop == all->end()) return error("Caja is not drawing the desktop, so it can't be arranged.");
    auto height = windows_.screenHeight();
    if (!height) return height.error();
    std::vector<finder::FolderEntry> entries;
    if (isFolder(desktopFolder_)) {
        auto read = finder::readFolder(desktopFolder_, by);
        if (!read) return read.error();
        entries = std::move(*read);
        finder::sortEntries(entries, by);
    }
    const std::vector<std::string> positions = desktopIconPositions(entries.size(), *height, ownIconCells());
    bool moved = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string file = desktopFolder_ + "/" + entries[i].name;
        if (auto failed = metadata_.set(file, kIconPositionKey, positions[i])) return failed;
        moved = trackedMetadata_.takeChange(file) || moved;
    }
    // Every icon already where the order puts it: a reload would only make the desktop blink.
    if (!moved) return std::nullopt;
    // The desktop's menu bar is never shown, but its View → Reload is there.
    return press(*desktop, {session::Control::Kind::menuItem, {"View", "Reload"}});
}

}  // namespace quorvel::caja
