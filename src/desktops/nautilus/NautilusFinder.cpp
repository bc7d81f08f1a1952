#include "desktops/nautilus/NautilusFinder.h"

#include <algorithm>

#include "desktops/nautilus/NautilusTerms.h"

namespace quorvel::nautilus {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

// Never written: GNOME Files 43 has no view of a folder's own.
constexpr const char* kViewKey = "metadata::nautilus-default-view";
constexpr const char* kReload = "reload";

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// One folder whether or not its path ends with "/".
bool sameFolder(std::string a, std::string b) {
    for (std::string* path : {&a, &b}) {
        while (path->size() > 1 && path->back() == '/') path->pop_back();
    }
    return a == b;
}

}  // namespace

NautilusFinder::NautilusFinder(desktops::SessionServices services, NautilusWindowActions& actions,
                               std::string desktopFolder)
    : FileManagerFinder(services, {"GNOME Files", kNautilusBusName, session::FolderWidget::crumbLabels, kViewKey},
                        std::move(desktopFolder)),
      actions_(actions),
      notice_(services.notice),
      desktop_(nullptr, services.notice) {}

Expected<std::vector<int>> NautilusFinder::windowIdsFrontToBack() {
    desktop_.windowsListed();
    return FileManagerFinder::windowIdsFrontToBack();
}

Expected<std::optional<ArrangeBy>> NautilusFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktop_.arrangement();
    return FileManagerFinder::arrangementOf(id);
}

std::optional<PlatformError> NautilusFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
    if (id == kDesktopWindowId) return desktop_.setArrangement(by);
    return FileManagerFinder::setArrangement(id, by);
}

std::optional<PlatformError> NautilusFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return desktop_.cleanUp(by);
    return FileManagerFinder::cleanUp(id, by);
}

std::optional<PlatformError> NautilusFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) return FileManagerFinder::setView(id, view);
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    if (view == ViewKind::icon) return std::nullopt;
    return error("GNOME Files shows every folder in the same view, so " + *folder + " can't have a view of its own.");
}

// Its properties and preferences windows show no breadcrumbs, and are skipped with that reason.
bool NautilusFinder::isFolderWindow(const session::X11Window&) const { return true; }

std::string NautilusFinder::viewValue(ViewKind) const { return ""; }

ViewKind NautilusFinder::viewKindFrom(const std::optional<std::string>&) const { return ViewKind::icon; }

Expected<std::optional<ArrangeBy>> NautilusFinder::folderArrangement(const std::string& folder) {
    auto sortBy = metadata_.get(folder, kSortByKey);
    if (!sortBy) return sortBy.error();
    return arrangeByFromNautilus(*sortBy);
}

std::optional<PlatformError> NautilusFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const auto sort = nautilusSort(by);
    if (!sort) {
        return error("GNOME Files can't keep a folder sorted by kind, so " + folder + " was left as it was.");
    }
    if (auto failed = metadata_.set(folder, kSortByKey, sort->sortBy)) return failed;
    return metadata_.set(folder, kSortReversedKey, sort->reversed ? "true" : "false");
}

// GNOME Files reads a folder's metadata again when its window reloads. The
// window's X11 property names its object on the bus; without one (no X11)
// the windows GNOME Files lists as showing the folder are reloaded; when it
// lists none, every window is, which shows each of the others as it was.
std::optional<PlatformError> NautilusFinder::showSorted(const session::ProgramWindow& window,
                                                        const std::string& folder) {
    if (const auto path = actions_.objectPathOf(window.x11)) return actions_.activate(*path, kReload);
    std::vector<std::string> showing;
    if (auto listed = actions_.foldersByWindow()) {
        for (const auto& [path, folders] : *listed) {
            if (std::find_if(folders.begin(), folders.end(), [&folder](const std::string& shown) {
                    return sameFolder(shown, folder);
                }) != folders.end()) {
                showing.push_back(path);
            }
        }
    }
    if (showing.empty()) {
        auto paths = actions_.windowPaths();
        if (!paths) return paths.error();
        if (paths->empty()) {
            return error("Can't make the GNOME Files window \u201c" + window.x11.title +
                         "\u201d show its new order: GNOME Files exports no window on the bus.");
        }
        if (notice_) {
            notice_("GNOME Files does not say which of its windows shows " + folder + ": every window was reloaded");
        }
        showing = std::move(*paths);
    }
    for (const std::string& path : showing) {
        if (auto failed = actions_.activate(path, kReload)) return failed;
    }
    return std::nullopt;
}

// Never reached: the desktop's terms are answered above.
std::optional<PlatformError> NautilusFinder::arrangeDesktop(ArrangeBy by) { return desktop_.cleanUp(by); }

// org.freedesktop.FileManager1 when GNOME Files holds it; otherwise GNOME
// Files' own application name, which the bus starts it for.
std::optional<PlatformError> NautilusFinder::openFolder(const std::string& folder) {
    if (bus_.ownsFileManagerName()) return bus_.showFolder(folder);
    return bus_.openInApplication(kNautilusBusName, folder);
}

}  // namespace quorvel::nautilus
