#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel {

inline constexpr std::uint64_t kBookmarkCreationWithSecurityScope = 1u << 11;   // 2048
inline constexpr std::uint64_t kBookmarkResolutionWithSecurityScope = 1u << 10; // 1024

struct ResolvedBookmark {
    std::string path;
    bool isStale = false;
};

// Security-scoped bookmarks of folders, and the access they grant. Every
// successful startAccessing is paired with one stopAccessing by its caller.
class BookmarkService {
public:
    virtual ~BookmarkService() = default;

    virtual Expected<std::vector<std::uint8_t>> createBookmark(const std::string& path,
                                                               std::uint64_t options) = 0;
    virtual Expected<ResolvedBookmark> resolveBookmark(const std::vector<std::uint8_t>& data,
                                                       std::uint64_t options) = 0;
    virtual bool startAccessingSecurityScopedResource(const std::string& path) = 0;
    virtual void stopAccessingSecurityScopedResource(const std::string& path) = 0;
};

}  // namespace quorvel
