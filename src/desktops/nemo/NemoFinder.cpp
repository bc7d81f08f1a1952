#include "desktops/nemo/NemoFinder.h"

#include <filesystem>

#include "desktops/nemo/NemoTerms.h"

namespace quorvel::nemo {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

}  // namespace

NemoFinder::NemoFinder(desktops::SessionServices services, NemoDesktop& desktop, std::string desktopFolder,
                       std::string configHome)
    : FileManagerFinder(services, {"Nemo", kNemoBusName, session::FolderWidget::pathBar, kViewKey},
                        std::move(desktopFolder)),
      desktop_(desktop),
      layout_(configHome + "/nemo/desktop-metadata", kMaxLayoutBytes, "nemo-desktop's layout") {}

// The desktop belongs to nemo-desktop, a process of its own: every frame of Nemo's is a folder window.
bool NemoFinder::isFolderWindow(const session::X11Window&) const { return true; }

std::string NemoFinder::viewValue(ViewKind view) const { return nemoViewId(view); }

ViewKind NemoFinder::viewKindFrom(const std::optional<std::string>& value) const { return viewKindFromNemo(value); }

std::string NemoFinder::viewItem(ViewKind view) const { return nemoViewItem(view); }

Expected<std::optional<ArrangeBy>> NemoFinder::folderArrangement(const std::string& folder) {
    auto sortBy = metadata_.get(folder, kSortByKey);
    if (!sortBy) return sortBy.error();
    return arrangeByFromNemo(*sortBy);
}

std::optional<PlatformError> NemoFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const NemoSort sort = nemoSort(by);
    if (auto failed = metadata_.set(folder, kSortByKey, sort.sortBy)) return failed;
    return metadata_.set(folder, kSortReversedKey, sort.reversed ? "true" : "false");
}

// Nemo's View menu switches a window's view and sorts it at once (and stores
// the view and the order as the folder's); it reads a folder's metadata
// again when its window reloads, which blanks the view for a fifth of a
// second. The menu bar's items are there to press even while no menu is open.
std::optional<PlatformError> NemoFinder::showSorted(const session::ProgramWindow& window, const std::string& folder) {
    return sortInViewOrReload(window, folder, {session::Control::Kind::menuItem, {"View", "Reload"}});
}

// Through Nemo's own name: org.freedesktop.FileManager1 may belong to
// nemo-desktop (which opens no folder windows) or to another file manager.
// The bus starts Nemo when it is not running.
std::optional<PlatformError> NemoFinder::openFolder(const std::string& folder) {
    return bus_.openInApplication(kNemoBusName, folder);
}

Expected<std::string> NemoFinder::readLayout() {
    auto text = layout_.read();
    if (!text) return text.error();
    return text->value_or("");
}

// nemo-desktop keeps its layout file in memory and writes it back, so the
// file is changed only while it is stopped; it lays the icons out itself.
std::optional<PlatformError> NemoFinder::arrangeDesktop(ArrangeBy by) {
    if (!desktop_.running()) return error("nemo-desktop is not running, so the desktop can't be arranged.");
    if (auto silent = bus_.ping(kNemoDesktopBusName)) {
        return error("nemo-desktop does not answer, so the desktop was left as it was (" + silent->description + ")");
    }
    const NemoSort sort = nemoSort(by);
    auto before = readLayout();
    if (!before) return before.error();
    // Already so (nemo-desktop's own default, or arranging, then cleaning up
    // by the same criterion): no restart, which would blank the desktop.
    if (desktopLayoutOf(*before) == DesktopLayout{sort.sortBy, sort.reversed, true}) return std::nullopt;
    if (auto failed = desktop_.stop()) return failed;
    std::optional<PlatformError> failed;
    auto text = readLayout();
    if (!text) {
        failed = text.error();
    } else {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(layout_.path()).parent_path(), ignored);
        failed = layout_.write(desktopMetadataSortedBy(*text, sort.sortBy, sort.reversed));
    }
    // The desktop comes back in any case.
    if (auto started = desktop_.start(); started && !failed) failed = started;
    return failed;
}

}  // namespace quorvel::nemo
