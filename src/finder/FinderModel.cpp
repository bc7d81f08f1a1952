/*
 * Keeps the windows, the desktop view and the frontmost application in memory, and works out where
 * icons appear by combining the stored views with what is on disk at that moment. Setters find a
 * view through mutableView, check the folder where its contents matter, change the view and raise
 * the revision, which FinderSession compares to decide whether to save. Getters go through
 * targetOf and viewOf, which accept the desktop's id like a window's. The private folder helpers
 * dereference targetOf unchecked, so their callers must first establish that the id exists.
 */
#include "finder/FinderModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace quorvel::finder {

// Resolves symbolic links, "." and ".." through realpath, so two spellings of one folder compare
// equal as window targets. A path that does not exist fails, and a relative one starts from the
// process's current directory.
Expected<std::string> canonicalPath(const std::string& path) {
    if (path.empty()) return PlatformError::withMessage("The path is empty.");
    // With a null second argument realpath allocates the result itself, so it has to be released
    // with free once it is copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return PlatformError::withMessage("File " + path + " wasn't found. (" + std::strerror(errno) + ")");
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

FinderModel::FinderModel(std::string desktopFolder) : desktopFolder_(std::move(desktopFolder)) {}

void FinderModel::setFrontmostApplication(std::string bundleId) {
    if (frontmost_ == bundleId) return;
    frontmost_ = std::move(bundleId);
    ++revision_;
}

// The pointer refers into the vector, so it is good only until a window is opened, closed or
// restored.
const FinderWindow* FinderModel::window(int id) const {
    for (const FinderWindow& w : windows_) {
        if (w.id == id) return &w;
    }
    return nullptr;
}

Expected<int> FinderModel::openFolder(const std::string& path) {
    auto canonical = canonicalPath(path);
    if (!canonical) return canonical.error();
    struct stat info {};
    if (::stat(canonical->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return PlatformError::withMessage(*canonical + " is not a folder; only folders open in a window here.");
    }
    ++revision_;
    const auto existing = std::find_if(windows_.begin(), windows_.end(),
                                       [&](const FinderWindow& w) { return w.target == *canonical; });
    if (existing != windows_.end()) {
        // Moves the found window to the front and shifts those before it back by one: with ids 3,
        // 2, 1 front to back, opening the folder of 1 gives 1, 3, 2.
        std::rotate(windows_.begin(), existing, existing + 1);
        return windows_.front().id;
    }
    // Tested before nextId_++, which would overflow a signed int at this value.
    if (nextId_ == INT_MAX) {
        return PlatformError::withMessage("Finder has no window ids left; quorvel-finder reset starts afresh.");
    }
    FinderWindow opened;
    opened.id = nextId_++;
    opened.target = *canonical;
    windows_.insert(windows_.begin(), std::move(opened));
    return windows_.front().id;
}

bool FinderModel::closeWindow(int id) {
    const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const FinderWindow& w) { return w.id == id; });
    if (it == windows_.end()) return false;
    windows_.erase(it);
    ++revision_;
    return true;
}

// nextId_ is left alone, so opening a window later does not reuse the id of a closed one.
void FinderModel::closeAllWindows() {
    if (windows_.empty()) return;
    windows_.clear();
    ++revision_;
}

std::optional<std::string> FinderModel::targetOf(int id) const {
    if (id == kDesktopWindowId) return desktopFolder_;
    if (const FinderWindow* w = window(id)) return w->target;
    return std::nullopt;
}

std::optional<FolderView> FinderModel::viewOf(int id) const {
    if (id == kDesktopWindowId) return desktop_;
    if (const FinderWindow* w = window(id)) return w->view;
    return std::nullopt;
}

// Gives write access without touching the revision: a caller that changes the view has to raise
// it, or FinderSession::commit can miss the change. Null means that no window has this id.
FolderView* FinderModel::mutableView(int id) {
    if (id == kDesktopWindowId) return &desktop_;
    for (FinderWindow& w : windows_) {
        if (w.id == id) return &w.view;
    }
    return nullptr;
}

GridOrigin FinderModel::originOf(int id) const {
    return id == kDesktopWindowId ? GridOrigin::desktopTopRightByColumns : GridOrigin::windowTopLeftByRows;
}

// Always holds an error. The optional type lets setters return it directly, while functions that
// return Expected dereference it.
std::optional<PlatformError> FinderModel::noSuchWindow(int id) const {
    return PlatformError::withMessage("Can't get Finder window id " + std::to_string(id) + ".");
}

// Only ENOENT on the desktop counts as missing. Another stat failure, such as denied permission,
// gives false and is left for the later open or read to report, and so is an ordinary window whose
// folder has gone.
bool FinderModel::desktopFolderMissing(int id) const {
    struct stat info {};
    return id == kDesktopWindowId && ::stat(desktopFolder_.c_str(), &info) != 0 && errno == ENOENT;
}

std::optional<PlatformError> FinderModel::checkFolderReadable(int id) const {
    if (desktopFolderMissing(id)) return std::nullopt;
    const std::string folder = *targetOf(id);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return PlatformError::withMessage("Can't read the folder " + folder + ": " + std::strerror(errno));
    ::close(fd);
    return std::nullopt;
}

Expected<std::vector<IconPosition>> FinderModel::layout(int id, ArrangeBy by) const {
    // A user without a desktop folder still has a desktop: an empty one.
    if (desktopFolderMissing(id)) return std::vector<IconPosition>{};
    return cleanUpLayout(*targetOf(id), by, originOf(id));
}

std::optional<PlatformError> FinderModel::setView(int id, ViewKind view) {
    FolderView* target = mutableView(id);
    if (target == nullptr) return noSuchWindow(id);
    if (id == kDesktopWindowId && view != ViewKind::icon) {
        return PlatformError::withMessage("The desktop is always shown in icon view.");
    }
    // Setting the view that is already shown succeeds without a new revision.
    if (target->view != view) {
        target->view = view;
        ++revision_;
    }
    return std::nullopt;
}

std::optional<PlatformError> FinderModel::setArrangement(int id, std::optional<ArrangeBy> by) {
    FolderView* target = mutableView(id);
    if (target == nullptr) return noSuchWindow(id);
    // Asking for the arrangement already in force changes nothing but still reports an unreadable
    // folder; ending one that is not there simply succeeds.
    if (target->arrangement == by) return by ? checkFolderReadable(id) : std::nullopt;
    if (by) {
        // An arranged view is laid out when it is shown, from the folder as it
        // is then; positions kept for it would never be read.
        if (auto error = checkFolderReadable(id)) return error;
        target->positions.clear();
    } else if (const std::optional<ArrangeBy> was = target->arrangement) {
        // The icons stay where the arrangement showed them.
        auto shown = layout(id, *was);
        // If the layout fails, the list ends up empty and the arrangement is ended all the same;
        // iconGrid then places each icon as a new one.
        target->positions = shown ? std::move(*shown) : std::vector<IconPosition>{};
    }
    target->arrangement = by;
    ++revision_;
    return std::nullopt;
}

std::optional<PlatformError> FinderModel::cleanUp(int id, ArrangeBy by) {
    FolderView* target = mutableView(id);
    if (target == nullptr) return noSuchWindow(id);
    // An arranged view already shows its icons in order: cleaning it up moves
    // nothing that stays visible.
    if (target->arrangement) return checkFolderReadable(id);
    auto laidOut = layout(id, by);
    if (!laidOut) return laidOut.error();
    // Comparing first keeps a repeated clean-up with the same result from raising the revision.
    if (target->positions != *laidOut) {
        target->positions = std::move(*laidOut);
        ++revision_;
    }
    return std::nullopt;
}

// The model is not updated: positions of vanished files are only left out of the result, so a file
// that returns under the same name gets its old place back unless the icons were laid out again
// meanwhile.
Expected<std::vector<IconPosition>> FinderModel::iconGrid(int id) const {
    const std::optional<FolderView> view = viewOf(id);
    if (!view) return *noSuchWindow(id);
    const std::string folder = *targetOf(id);
    const GridOrigin origin = originOf(id);
    if (view->arrangement) return layout(id, *view->arrangement);
    if (desktopFolderMissing(id)) return std::vector<IconPosition>{};

    auto entries = readFolder(folder, ArrangeBy::name);
    if (!entries) return entries.error();
    sortEntries(*entries, ArrangeBy::name);
    std::set<std::string> present;
    for (const FolderEntry& entry : *entries) present.insert(entry.name);

    std::vector<IconPosition> shown;
    std::set<std::string> placed;
    std::set<std::int64_t> taken;
    for (const IconPosition& position : view->positions) {
        // insert answers false for a name already placed, so the first of two stored positions for
        // one name wins.
        if (present.count(position.name) == 0 || !placed.insert(position.name).second) continue;
        shown.push_back(position);
        taken.insert(cellIndex(position.x, position.y, origin));
    }
    // The counter only moves forward, so free cells are found in one sweep: with cells 0 and 2
    // taken, three new files get 1, 3 and 4.
    std::size_t cell = 0;
    for (FolderEntry& entry : *entries) {
        if (placed.count(entry.name) != 0) continue;
        while (taken.count(static_cast<std::int64_t>(cell)) != 0) ++cell;
        IconPosition position = cellPosition(cell++, origin);
        position.name = std::move(entry.name);
        shown.push_back(std::move(position));
    }
    return shown;
}

Expected<std::vector<int>> FinderModel::windowIdsFrontToBack() {
    std::vector<int> ids;
    for (const FinderWindow& w : windows_) ids.push_back(w.id);
    return ids;
}

Expected<std::string> FinderModel::folderOf(int id) {
    if (auto target = targetOf(id)) return *target;
    return *noSuchWindow(id);
}

Expected<ViewKind> FinderModel::viewKindOf(int id) {
    if (auto view = viewOf(id)) return view->view;
    return *noSuchWindow(id);
}

Expected<std::optional<ArrangeBy>> FinderModel::arrangementOf(int id) {
    if (auto view = viewOf(id)) return view->arrangement;
    return *noSuchWindow(id);
}

std::optional<PlatformError> FinderModel::openWindow(const std::string& path) {
    auto opened = openFolder(path);
    if (!opened) return opened.error();
    return std::nullopt;
}

std::optional<PlatformError> FinderModel::activate() {
    activateFinder();
    return std::nullopt;
}

// Replaces everything but the desktop folder, which stays the one given to the constructor. The
// revision rises here too, so a caller has to note its saved revision after the restore instead of
// assuming zero.
void FinderModel::restore(std::string frontmost, int nextId, FolderView desktop, std::vector<FinderWindow> windows) {
    frontmost_ = std::move(frontmost);
    nextId_ = nextId;
    desktop_ = std::move(desktop);
    windows_ = std::move(windows);
    // Files written before arranged views stopped keeping positions still hold them.
    if (desktop_.arrangement) desktop_.positions.clear();
    for (FinderWindow& w : windows_) {
        if (w.view.arrangement) w.view.positions.clear();
    }
    // The stored counter may lag behind the windows: with 3 stored and windows 5 and 2, it becomes
    // 6. The sum needs ids below INT_MAX, which modelFromJson ensures.
    for (const FinderWindow& w : windows_) nextId_ = std::max(nextId_, w.id + 1);
    ++revision_;
}

}  // namespace quorvel::finder
