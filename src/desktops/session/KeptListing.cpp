/*
 * Stores one program's last listing and the folders read from its frames, and decides with each
 * bus event how much of that is still good. A listing comes in through listed, folders through
 * folderRead, and heard then discards what an event may have changed. The flag windowsKept_
 * governs the handles: while it is false, neither windows nor folders are answered, yet folders
 * not discarded wait for the next listing and serve again if their frame is in it.
 */
#include "desktops/session/KeptListing.h"

#include <algorithm>
#include <set>

namespace quorvel::session {

void KeptListing::listed(unsigned processId, Object application, Object program, std::size_t programChildren,
                         std::vector<Held> frames, std::vector<AccessibleWindow> windows) {
    // Folders belong to one program's frames, so another process or application starts with none.
    if (processId != processId_ || application != application_) folders_.clear();
    processId_ = processId;
    application_ = application;
    program_ = program;
    programChildren_ = programChildren;
    frames_ = std::move(frames);
    windows_ = std::move(windows);
    // A handle indexes both vectors, so a listing with unequal counts is stored but not answered
    // from.
    windowsKept_ = frames_.size() == windows_.size();
    // Folders of frames that are gone go with them.
    folders_.erase(std::remove_if(folders_.begin(), folders_.end(),
                                  [this](const Folder& f) {
                                      // Comparing addresses works here because the new frames were
                                      // already alive while the old ones were still held: an equal
                                      // address is the same object.
                                      return std::none_of(frames_.begin(), frames_.end(),
                                                          [&f](const Held& h) { return h.get() == f.frame; });
                                  }),
                   folders_.end());
}

// Gives null for a handle out of range and also once the listing is dropped, since an index into
// it may then no longer name the same window.
KeptListing::Object KeptListing::frameOf(int handle) const {
    if (!windowsKept_ || handle < 0 || static_cast<std::size_t>(handle) >= frames_.size()) return nullptr;
    return frames_[static_cast<std::size_t>(handle)].get();
}

// Keeps one result for each frame and widget, the newest. A failed read is kept like a good one,
// and a read whose frame can't be found is thrown away.
void KeptListing::folderRead(int handle, FolderWidget widget, std::vector<Held> readFrom, Expected<std::string> folder) {
    const Object frame = frameOf(handle);
    if (frame == nullptr) return;
    folders_.erase(std::remove_if(folders_.begin(), folders_.end(),
                                  [&](const Folder& f) { return f.frame == frame && f.widget == widget; }),
                   folders_.end());
    folders_.push_back({frame, widget, std::move(readFrom), std::move(folder)});
}

void KeptListing::dropFoldersOf(Object frame) {
    folders_.erase(std::remove_if(folders_.begin(), folders_.end(), [frame](const Folder& f) { return f.frame == frame; }),
                   folders_.end());
}

void KeptListing::heard(Object source, Object application, bool aboutWindows) {
    if (application != application_ || application == nullptr) return;
    // Counted before anything is dropped, so a caller comparing heardSoFar before and after a read
    // notices every event of this program.
    ++heard_;
    const bool isFrame =
        std::any_of(frames_.begin(), frames_.end(), [source](const Held& h) { return h.get() == source; });
    if (isFrame) {
        // Its title, its state or its place changed, or it went: the folder it shows may have too.
        windowsKept_ = false;
        dropFoldersOf(source);
        return;
    }
    const std::size_t before = folders_.size();
    folders_.erase(std::remove_if(folders_.begin(), folders_.end(),
                                  [source](const Folder& f) {
                                      return std::any_of(f.readFrom.begin(), f.readFrom.end(),
                                                         [source](const Held& h) { return h.get() == source; });
                                  }),
                   folders_.end());
    // Fewer folders than before means the source was a widget one was read from. That explains the
    // event, so the listing and the other folders stay.
    if (folders_.size() != before) return;
    if (source == program_ || aboutWindows) {
        windowsKept_ = false;  // a window came or went; the others still show what they showed
        return;
    }
    forgetAll();
}

void KeptListing::forgetAll() {
    windowsKept_ = false;
    folders_.clear();
}

std::optional<std::vector<AccessibleWindow>> KeptListing::windows(unsigned processId) const {
    if (!windowsKept_ || processId != processId_) return std::nullopt;
    return windows_;
}

// The outer optional is empty when the folder must be read again; a value inside it may still be
// the error of the last read.
std::optional<Expected<std::string>> KeptListing::folder(int handle, FolderWidget widget) const {
    const Object frame = frameOf(handle);
    for (const Folder& f : folders_) {
        if (frame != nullptr && f.frame == frame && f.widget == widget) return f.folder;
    }
    return std::nullopt;
}

bool KeptListing::titlesRepeat() const {
    std::set<std::string> titles;
    for (const AccessibleWindow& w : windows_) {
        // Inserting a title already in the set reports false, so "A", "B", "A" ends at the third
        // window with true.
        if (!titles.insert(w.title).second) return true;
    }
    return false;
}

}  // namespace quorvel::session
