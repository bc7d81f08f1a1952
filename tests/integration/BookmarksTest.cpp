// Bookmarks of real folders: made, resolved, gone, replaced, damaged.

#include <sys/stat.h>

#include <filesystem>

#include "TempHome.h"
#include "linux/LinuxBookmarks.h"

namespace quorvel::integration {
namespace {

// One LinuxBookmarks serves a whole test, so access counts build up from call to call, while each
// test starts with a new fixture and therefore with counts of its own.
class Bookmarks : public TempHome {
protected:
    LinuxBookmarks bookmarks;

    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one. After a failure the caller gets an empty vector, which resolving refuses.
    std::vector<std::uint8_t> bookmarkOf(const std::string& folder) {
        auto made = bookmarks.createBookmark(folder, kBookmarkCreationWithSecurityScope);
        EXPECT_TRUE(made.hasValue());
        return made ? *made : std::vector<std::uint8_t>{};
    }
};

TEST_F(Bookmarks, AFolderResolvesToItsPathUntilItIsGoneOrReplaced) {
    const std::string folder = makeFolder("Projects/Été 2024");
    const auto data = bookmarkOf(folder);

    auto resolved = bookmarks.resolveBookmark(data, kBookmarkResolutionWithSecurityScope);
    ASSERT_TRUE(resolved.hasValue());
    EXPECT_EQ(resolved->path, folder);
    EXPECT_FALSE(resolved->isStale);

    // Moved away: nothing at the path any more.
    std::filesystem::rename(folder, path("Projects/Elsewhere"));
    // The folder still exists under its new name, but a bookmark goes by the stored path and does
    // not follow the move, so this is an error and not a stale result.
    auto missing = bookmarks.resolveBookmark(data, kBookmarkResolutionWithSecurityScope);
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().localizedDescription, "The folder could not be found.");
    EXPECT_NE(missing.error().description.find(folder), std::string::npos);

    // Another folder under the old name: found, but not the one bookmarked.
    makeFolder("Projects/Été 2024");
    // The first folder is still there as Elsewhere, so the file system cannot give its inode
    // number to the new one. Had it been deleted, the number could have been reused.
    auto recreated = bookmarks.resolveBookmark(data, kBookmarkResolutionWithSecurityScope);
    ASSERT_TRUE(recreated.hasValue());
    EXPECT_EQ(recreated->path, folder);
    EXPECT_TRUE(recreated->isStale);
}

TEST_F(Bookmarks, AMissingPathHasNoBookmark) {
    const auto made = bookmarks.createBookmark(path("nowhere"), kBookmarkCreationWithSecurityScope);
    ASSERT_FALSE(made.hasValue());
    EXPECT_NE(made.error().description.find(path("nowhere")), std::string::npos);
    // A relative path would mean another folder whenever the working directory changes, so it is
    // refused.
    EXPECT_FALSE(bookmarks.createBookmark("relative/path", 0).hasValue());
}

TEST_F(Bookmarks, DamagedBytesFailWithADescription) {
    const auto good = bookmarkOf(makeFolder("Folder"));
    // The cases below write index 4 and copy the first 25 bytes. Without this check a short
    // bookmark would make them run past its end, and "header only" must also be a real cut.
    ASSERT_GT(good.size(), 25u);
    const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    auto longer = good;
    longer.push_back('x');
    auto otherVersion = good;
    otherVersion[4] = 2;
    // Built by the encoder so that the layout is right and the relative path is the only thing
    // left to refuse.
    auto relative = LinuxBookmarks::encode({"Folder", 1, 2});
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
        {"empty", {}},
        {"another format", std::vector<std::uint8_t>{'b', 'o', 'o', 'k', 0, 0, 0, 0}},
        {"truncated", truncated},
        {"trailing bytes", longer},
        {"another version", otherVersion},
        {"relative path", relative},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 25)},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const auto resolved = bookmarks.resolveBookmark(data, kBookmarkResolutionWithSecurityScope);
        ASSERT_FALSE(resolved.hasValue());
        EXPECT_FALSE(resolved.error().localizedDescription.empty());
        EXPECT_NE(resolved.error().description.find(resolved.error().localizedDescription), std::string::npos);
    }
}

TEST_F(Bookmarks, AccessIsCountedAndRefusedForAnUnreadableFolder) {
    const std::string folder = makeFolder("Shared");
    EXPECT_TRUE(bookmarks.startAccessingSecurityScopedResource(folder));
    EXPECT_TRUE(bookmarks.startAccessingSecurityScopedResource(folder));
    EXPECT_EQ(bookmarks.openAccesses(folder), 2);
    bookmarks.stopAccessingSecurityScopedResource(folder);
    bookmarks.stopAccessingSecurityScopedResource(folder);
    EXPECT_EQ(bookmarks.openAccesses(folder), 0);
    // Two starts were matched by two stops, so this third stop has nothing to close and is counted
    // as unbalanced.
    bookmarks.stopAccessingSecurityScopedResource(folder);
    EXPECT_EQ(bookmarks.unbalancedStops(), 1);

    EXPECT_FALSE(bookmarks.startAccessingSecurityScopedResource(path("gone")));
    if (::geteuid() != 0) {  // root reads every folder whatever its mode
        const std::string locked = makeFolder("Locked");
        ::chmod(locked.c_str(), 0);
        EXPECT_FALSE(bookmarks.startAccessingSecurityScopedResource(locked));
        // A refused start must leave the count alone, since its caller has no access to stop.
        EXPECT_EQ(bookmarks.openAccesses(locked), 0);
    }
}

}  // namespace
}  // namespace quorvel::integration
