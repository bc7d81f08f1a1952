#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/BookmarkService.h"

namespace quorvel {

// Bookmarks of folders in a small versioned byte format of our own: the path
// and the identity (device and inode) the folder had when the bookmark was
// made. A folder at the path with another identity (moved away and recreated,
// or replaced) resolves as stale. Access is counted per path, so that every
// start can be matched with its stop.
class LinuxBookmarks final : public BookmarkService {
public:
    Expected<std::vector<std::uint8_t>> createBookmark(const std::string& path, std::uint64_t options) override;
    Expected<ResolvedBookmark> resolveBookmark(const std::vector<std::uint8_t>& data,
                                               std::uint64_t options) override;
    // Fails when the folder cannot be read.
    bool startAccessingSecurityScopedResource(const std::string& path) override;
    void stopAccessingSecurityScopedResource(const std::string& path) override;

    int openAccesses(const std::string& path) const;
    int unbalancedStops() const;

    // The byte format, version 1:
    //   "QVBM" 0x01, device (8 bytes), inode (8 bytes), path length (4 bytes),
    //   the path's bytes; numbers little-endian, nothing after the path.
    struct Contents {
        std::string path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    static std::vector<std::uint8_t> encode(const Contents& contents);
    static Expected<Contents> decode(const std::vector<std::uint8_t>& data);

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> open_;
    int unbalancedStops_ = 0;
};

}  // namespace quorvel
