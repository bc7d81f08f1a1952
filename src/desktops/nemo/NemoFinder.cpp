#include "desktops/nemo/NemoFinder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
      layoutFile_(configHome + "/nemo/desktop-metadata") {}

// The desktop belongs to nemo-desktop, a process of its own: every frame of Nemo's is a folder window.
bool NemoFinder::isFolderWindow(const session::X11Window&) const { return true; }

std::string NemoFinder::viewValue(ViewKind view) const { return nemoViewId(view); }

ViewKind NemoFinder::viewKindFrom(const std::optional<std::string>& value) const { return viewKindFromNemo(value); }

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

// Nemo reads a folder's metadata again when its window reloads; its menu
// bar's items are there to press even while no menu is open.
std::optional<PlatformError> NemoFinder::showSorted(const session::ProgramWindow& window, const std::string&) {
    return press(window, {session::Control::Kind::menuItem, {"View", "Reload"}});
}

std::optional<PlatformError> NemoFinder::openFolder(const std::string& folder) {
    // Another file manager may hold the name; asking it would open its window, not Nemo's.
    if (!bus_.ownsFileManagerName()) {
        return error("Can't open " + folder +
                     " in Nemo: org.freedesktop.FileManager1 on the session bus does not belong to Nemo.");
    }
    return bus_.showFolder(folder);
}

std::string NemoFinder::readLayout() const {
    std::ifstream in(layoutFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// nemo-desktop keeps its layout file in memory and writes it back, so the
// file is changed only while it is stopped; it lays the icons out itself.
std::optional<PlatformError> NemoFinder::arrangeDesktop(ArrangeBy by) {
    if (!desktop_.running()) return error("nemo-desktop is not running, so the desktop can't be arranged.");
    const NemoSort sort = nemoSort(by);
    // Already so (arranging, then cleaning up by the same criterion): no restart.
    if (readLayout() == desktopMetadataSortedBy(readLayout(), sort.sortBy, sort.reversed)) return std::nullopt;
    if (auto failed = desktop_.stop()) return failed;
    const std::string text = readLayout();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(layoutFile_).parent_path(), ignored);
    std::ofstream out(layoutFile_, std::ios::trunc);
    out << desktopMetadataSortedBy(text, sort.sortBy, sort.reversed);
    out.close();
    std::optional<PlatformError> failed;
    if (!out) failed = error("Can't write nemo-desktop's layout " + layoutFile_ + ".");
    // The desktop comes back in any case.
    if (auto started = desktop_.start(); started && !failed) failed = started;
    return failed;
}

}  // namespace quorvel::nemo
