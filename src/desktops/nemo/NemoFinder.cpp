#include "desktops/nemo/NemoFinder.h"

#include <filesystem>

#include "desktops/caja/CajaTerms.h"
#include "desktops/nemo/NemoTerms.h"

namespace quorvel::nemo {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;
using xfce::X11Window;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

}  // namespace

NemoFinder::NemoFinder(NemoServices services, std::string desktopFolder, std::string configHome)
    : FileManagerFinder(services.windows, services.metadata, std::move(desktopFolder), kViewKey),
      bus_(services.bus),
      desktop_(services.desktop),
      layout_(configHome + "/nemo/desktop-metadata", kMaxLayoutBytes, "nemo-desktop's layout") {}

bool NemoFinder::isFolderWindow(const X11Window& window) const { return window.wmClass == kNemoClass; }

Expected<std::string> NemoFinder::folderOfWindow(const X11Window& window) {
    const std::optional<std::string> folder = folderFromNemoTitle(window.title);
    if (!folder) {
        return error("Can't get the folder of the Nemo window \u201c" + window.title +
                     "\u201d: its title shows no full path.");
    }
    if (!desktops::isFolder(*folder)) return error("The folder " + *folder + " of a Nemo window wasn't found.");
    return *folder;
}

std::string NemoFinder::viewValue(ViewKind view) const { return nemoViewId(view); }

ViewKind NemoFinder::viewKindFrom(const std::optional<std::string>& value) const { return viewKindFromNemo(value); }

// Nemo sorts by the same words and in the same directions as Caja, from which it came.
Expected<std::optional<ArrangeBy>> NemoFinder::folderArrangement(const std::string& folder) {
    auto sortBy = metadata_.get(folder, kSortByKey);
    if (!sortBy) return sortBy.error();
    return caja::arrangeByFromCaja(*sortBy);
}

std::optional<PlatformError> NemoFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const caja::CajaSort sort = caja::cajaSort(by);
    if (auto failed = metadata_.set(folder, kSortByKey, sort.sortBy)) return failed;
    return metadata_.set(folder, kSortReversedKey, sort.reversed ? "true" : "false");
}

// Nemo reads a folder's metadata again when its window reloads (Ctrl+R).
std::optional<PlatformError> NemoFinder::showSorted(const X11Window& window, const std::string&) {
    return withFocus(window.id, [&] { return windows_.pressKey("ctrl+r"); });
}

std::optional<PlatformError> NemoFinder::checkAnswering() {
    if (auto silent = bus_.ping(kNemoBusName)) {
        return error("Nemo does not answer, so nothing was sorted (" + silent->description + ")");
    }
    return std::nullopt;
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
    const caja::CajaSort sort = caja::cajaSort(by);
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
