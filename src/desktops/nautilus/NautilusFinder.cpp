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

// How long GNOME Files is given to take a folder's order in place (a few
// milliseconds when seen), and how often its metadata is read meanwhile.
constexpr int kInPlacePolls = 30;
constexpr double kInPlacePollSeconds = 0.01;
// GNOME Files hears of the folder's change and of its preference on two
// ways, in either order: when the views have not taken the order by then,
// they are told once more, after GNOME Files has surely read the folder again.
constexpr int kRetakeAgainAfterPolls = 5;

// GNOME Files reads "true" and "false" in any case and writes them in lower
// case: the direction written in upper case, read back in lower case, says
// that a view took the folder's order and wrote it back as its own.
std::string markedDirection(bool reversed) { return reversed ? "TRUE" : "FALSE"; }
std::string ownDirection(bool reversed) { return reversed ? "true" : "false"; }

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
      pause_(services.wait),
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

// GNOME Files keeps what it read of a folder's metadata: the folder's
// change time is moved (nothing else of it changes) for it to read the
// metadata again, then every view is told to take its sort from it, which
// re-sorts the folder's views in place. A view whose sort changes writes it
// back into the metadata in its own words, which is how it is seen to have
// taken it. Not tried for an order an earlier reload failed to show.
Expected<bool> NautilusFinder::sortInPlace(const std::string& folder) {
    if (orderOwed(folder)) return false;
    auto by = folderArrangement(folder);
    if (!by || !*by) return false;
    const auto sort = nautilusSort(**by);
    if (!sort) return false;
    auto sortBy = metadata_.get(folder, kSortByKey);
    if (!sortBy || *sortBy != sort->sortBy) return false;
    if (metadata_.set(folder, kSortReversedKey, markedDirection(sort->reversed))) return false;
    std::optional<PlatformError> failed = metadata_.announceChange(folder);
    if (!failed) failed = actions_.retakeSorts();
    bool taken = false;
    for (int poll = 0; !failed && !taken; ++poll) {
        auto reversed = metadata_.get(folder, kSortReversedKey);
        sortBy = metadata_.get(folder, kSortByKey);
        taken = reversed && *reversed == ownDirection(sort->reversed) && sortBy && *sortBy == sort->sortBy;
        if (taken || poll == kInPlacePolls) break;
        if (poll == kRetakeAgainAfterPolls && (failed = actions_.retakeSorts())) break;
        if (pause_) pause_(kInPlacePollSeconds);
    }
    // Written in its own words again, whatever came of it; the finder takes this as no change of the folder's.
    const auto restored = metadata_.set(folder, kSortReversedKey, ownDirection(sort->reversed));
    trackedMetadata_.takeChange(folder);
    if (taken) return true;
    if (failed || restored) return false;  // nothing was asked of the views, or nothing more can be
    return PlatformError::withMessage("GNOME Files did not take the new order of " + folder + " in place.");
}

std::optional<PlatformError> NautilusFinder::showSorted(const session::ProgramWindow& window,
                                                        const std::string& folder) {
    auto inPlace = sortInPlace(folder);
    if (inPlace && *inPlace) return std::nullopt;
    if (!inPlace && notice_) notice_(inPlace.error().localizedDescription + " It was reloaded instead.");
    return reload(window, folder);
}

// GNOME Files reads a folder's metadata again when its window reloads. The
// window's X11 property names its object on the bus; without one (no X11)
// the windows GNOME Files lists as showing the folder are reloaded; when it
// lists none, every window is, which shows each of the others as it was.
std::optional<PlatformError> NautilusFinder::reload(const session::ProgramWindow& window, const std::string& folder) {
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
