#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/BookmarkService.h"

namespace quorvel::test {

// Bookmarks whose bytes are "bookmark:" + the folder's path (+ "\n" + a tag). The test decides
// which creations fail, which folders no longer resolve, which resolve stale
// and which refuse access; counters show every access still open.
class FakeBookmarks : public BookmarkService {
public:
    Expected<std::vector<std::uint8_t>> createBookmark(const std::string& path, std::uint64_t options) override;
    Expected<ResolvedBookmark> resolveBookmark(const std::vector<std::uint8_t>& data, std::uint64_t options) override;
    bool startAccessingSecurityScopedResource(const std::string& path) override;
    void stopAccessingSecurityScopedResource(const std::string& path) override;

    // What createBookmark makes of the path. A tag gives other bytes for the
    // same folder, as an older bookmark of it would have.
    static std::vector<std::uint8_t> bookmarkFor(const std::string& path, const std::string& tag = "");

    // What the test arranges.
    std::set<std::string> failCreation;   // paths whose bookmark cannot be created
    std::set<std::string> unresolvable;   // paths whose bookmark no longer resolves
    std::set<std::string> stale;          // paths whose bookmark resolves stale
    std::set<std::string> refuseAccess;   // paths whose access is refused

    // What the test reads.
    int openAccesses() const;             // started and not yet stopped, over all paths
    int openAccesses(const std::string& path) const;
    int accessesStarted() const;
    int unbalancedStops() const;          // stops without a matching start
    std::uint64_t lastCreationOptions() const;
    std::uint64_t lastResolutionOptions() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> open_;
    int started_ = 0;
    int unbalancedStops_ = 0;
    std::uint64_t lastCreationOptions_ = 0;
    std::uint64_t lastResolutionOptions_ = 0;
};

}  // namespace quorvel::test
