/*
 * Plays the bookmark service by writing a folder's path into readable bytes and reading it back on
 * resolution, without touching the disk. Each call looks its path up in the sets the test has
 * filled to decide whether to fail. Starts and stops of access are counted per path, so a missing
 * or surplus stop shows in the counters. The mutex is not recursive, so no method may call another
 * locking one while it holds it.
 */
#include "support/FakeBookmarks.h"

namespace quorvel::test {
namespace {

const std::string kPrefix = "bookmark:";

}  // namespace

// Takes no lock, which lets createBookmark call it with mutex_ held.
std::vector<std::uint8_t> FakeBookmarks::bookmarkFor(const std::string& path, const std::string& tag) {
    const std::string text = kPrefix + path + (tag.empty() ? "" : "\n" + tag);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

Expected<std::vector<std::uint8_t>> FakeBookmarks::createBookmark(const std::string& path, std::uint64_t options) {
    std::lock_guard lock(mutex_);
    // Stored before the failure check, so the options of a failed creation can be read too.
    lastCreationOptions_ = options;
    if (failCreation.count(path)) {
        return PlatformError{"The bookmark could not be created.",
                             "Error Domain=FakeBookmarks Code=1 \"The bookmark could not be created.\" path=" + path};
    }
    return bookmarkFor(path);
}

Expected<ResolvedBookmark> FakeBookmarks::resolveBookmark(const std::vector<std::uint8_t>& data,
                                                          std::uint64_t options) {
    std::lock_guard lock(mutex_);
    lastResolutionOptions_ = options;
    const std::string text(data.begin(), data.end());
    // compare stops at the end of the text, so data shorter than the prefix, even empty data, is a
    // mismatch and does not throw.
    if (text.compare(0, kPrefix.size(), kPrefix) != 0) {
        return PlatformError{"The data is not a bookmark.",
                             "Error Domain=FakeBookmarks Code=259 \"The data is not a bookmark.\""};
    }
    // The path ends at the newline before a tag: in "bookmark:/a\nold" the newline is at 11 and
    // the prefix is 9 long, so 2 characters, "/a", are taken. Without a tag, find gives npos, the
    // count is huge, and substr stops at the end of the text.
    const std::string path = text.substr(kPrefix.size(), text.find('\n') - kPrefix.size());
    if (unresolvable.count(path)) {
        return PlatformError{"The folder could not be found.",
                             "Error Domain=FakeBookmarks Code=4 \"The folder could not be found.\" path=" + path};
    }
    return ResolvedBookmark{path, stale.count(path) > 0};
}

bool FakeBookmarks::startAccessingSecurityScopedResource(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (refuseAccess.count(path)) return false;
    ++open_[path];
    ++started_;
    return true;
}

void FakeBookmarks::stopAccessingSecurityScopedResource(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto found = open_.find(path);
    // An entry stays in the map at zero after its last stop, so both a path never opened and one
    // already closed land here, and no count goes below zero.
    if (found == open_.end() || found->second == 0) {
        ++unbalancedStops_;
        return;
    }
    --found->second;
}

int FakeBookmarks::openAccesses() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, count] : open_) total += count;
    return total;
}

int FakeBookmarks::openAccesses(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(path);
    return found == open_.end() ? 0 : found->second;
}

int FakeBookmarks::accessesStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

int FakeBookmarks::unbalancedStops() const {
    std::lock_guard lock(mutex_);
    return unbalancedStops_;
}

std::uint64_t FakeBookmarks::lastCreationOptions() const {
    std::lock_guard lock(mutex_);
    return lastCreationOptions_;
}

std::uint64_t FakeBookmarks::lastResolutionOptions() const {
    std::lock_guard lock(mutex_);
    return lastResolutionOptions_;
}

}  // namespace quorvel::test
