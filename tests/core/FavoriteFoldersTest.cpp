/*
 * Exercises the favorite folder slots of Settings and the preferences tied to them, against fake
 * platform services. Setting a slot writes a bookmark, a path and a name under keys that carry the
 * slot number; reading it resolves the bookmark, opens access to the folder and falls back to the
 * stored path when that fails. Tests look at both ends: what Settings returns, and what the store,
 * the log and the access counters of the fakes hold afterwards. Timer membership and per-folder
 * sort types live under keys of their own and are checked for damaged contents too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/MemoryDefaultsStore.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

class FavoriteFoldersTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    // Built from fake.platform(), so it has to stay declared after fake: members are initialized
    // in declaration order.
    Settings settings{fake.platform()};

    // Reads the raw value past Settings, from whichever store fake.defaults points to at the time
    // of the call.
    std::optional<DefaultsValue> stored(const std::string& key) { return fake.defaults->objectForKey(key); }
};

// Every key written or removed, in order; a removal is written "-key".
class RecordingDefaults : public MemoryDefaultsStore {
public:
    void setObject(const std::optional<DefaultsValue>& value, const std::string& key) override {
        // A nullopt value is a removal, so clearing slot 3's path is recorded as
        // "-favoriteFolder3".
        writes.push_back(value ? key : "-" + key);
        MemoryDefaultsStore::setObject(value, key);
    }
    std::vector<std::string> writes;
};

TEST_F(FavoriteFoldersTest, StoringAndClearingASlotTouchesExactlyItsThreeKeys) {
    auto defaults = std::make_shared<RecordingDefaults>();
    fake.defaults = defaults;
    // Shadows the fixture's settings, which was built before the store was swapped. A new one has
    // to be made after the swap so that its writes reach the recorder.
    Settings settings{fake.platform()};

    settings.setFavoriteFolder(1, "/home/me/Work", "Work");
    EXPECT_EQ(defaults->writes,
              (std::vector<std::string>{"favoriteFolder1Bookmark", "favoriteFolder1", "favoriteFolder1Name"}));
    EXPECT_EQ(stored("favoriteFolder1Bookmark"), DefaultsValue(test::FakeBookmarks::bookmarkFor("/home/me/Work")));
    EXPECT_EQ(stored("favoriteFolder1"), DefaultsValue("/home/me/Work"));
    EXPECT_EQ(stored("favoriteFolder1Name"), DefaultsValue("Work"));
    EXPECT_EQ(fake.bookmarks->lastCreationOptions(), 2048u);
    // Slot 5 forms its keys with the digit 5 in the same place; no name removes the name key.
    fake.defaults->setObject(DefaultsValue("Old name"), "favoriteFolder5Name");
    // A missing name is not the same as leaving the name alone: it removes the one an earlier
    // folder left in the slot.
    settings.setFavoriteFolder(5, "/home/me/Music", std::nullopt);
    EXPECT_EQ(stored("favoriteFolder5"), DefaultsValue("/home/me/Music"));
    EXPECT_EQ(stored("favoriteFolder5Name"), std::nullopt);

    // Slot 3 in the timer, with a sort type for its folder that slot 1 shares.
    settings.setFavoriteFolder(3, "/home/me/Work", "Work again");
    settings.setTimerFavorite(3, true);
    settings.setSortTypeForFolder(SortType::size, "/home/me/Work");
    // Taken once the setup is complete. Erasing the three slot keys from this copy gives the whole
    // store expected after clearing, so a change to another key would show as well.
    auto expected = fake.defaults->snapshot();
    // The setup writes were recorded too and would otherwise stand before the three removals.
    defaults->writes.clear();

    settings.setFavoriteFolder(3, std::nullopt, std::nullopt);
    EXPECT_EQ(defaults->writes,
              (std::vector<std::string>{"-favoriteFolder3Bookmark", "-favoriteFolder3", "-favoriteFolder3Name"}));
    for (const char* key : {"favoriteFolder3Bookmark", "favoriteFolder3", "favoriteFolder3Name"}) expected.erase(key);
    EXPECT_EQ(fake.defaults->snapshot(), expected);
    // Membership and the folder's sort type stay, for slot 1 and for a folder stored in slot 3 later.
    EXPECT_EQ(settings.timerIncludedFavorites(), (std::set<std::int64_t>{3}));
    // Sort types are filed under the folder's path, not the slot number, and slot 1 still refers
    // to this path.
    EXPECT_EQ(settings.sortTypeForFolder("/home/me/Work"), SortType::size);
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
}

TEST_F(FavoriteFoldersTest, AResolvedFolderHoldsItsAccessUntilTheLastCopyGoes) {
    settings.setFavoriteFolder(2, "/data/photos", "Photos");
    {
        const auto folder = settings.favoriteFolderPath(2);
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->path, "/data/photos");
        EXPECT_EQ(fake.bookmarks->lastResolutionOptions(), 1024u);
        EXPECT_EQ(fake.bookmarks->openAccesses("/data/photos"), 1);
        // A copy shares the access already open instead of starting a second one, so the count
        // stays at 1. It drops to 0 when both go out of scope at the end of the block.
        const auto copy = *folder;
        EXPECT_EQ(fake.bookmarks->openAccesses(), 1);
    }
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
    EXPECT_EQ(fake.bookmarks->unbalancedStops(), 0);
    EXPECT_TRUE(fake.log->lines().empty());
}

TEST_F(FavoriteFoldersTest, FailedBookmarkCreationKeepsPathAndNameAndDropsAnOldBookmark) {
    settings.setFavoriteFolder(3, "/old", "Old");
    // Set only after "/old" was stored, so the slot holds a working bookmark when the second
    // creation fails. Were that bookmark left in place, the slot would resolve to "/old" under the
    // new name.
    fake.bookmarks->failCreation.insert("/new");
    settings.setFavoriteFolder(3, "/new", "New");
    ASSERT_EQ(fake.log->lines().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check; the rest
    // of the error text is left open.
    EXPECT_EQ(fake.log->lines()[0].rfind("\u274C Erreur cr\u00E9ation bookmark pour favori 3: Error Domain=", 0), 0u);
    EXPECT_EQ(stored("favoriteFolder3Bookmark"), std::nullopt);
    EXPECT_EQ(settings.favoriteFolderName(3), "New");
    const auto folder = settings.favoriteFolderPath(3);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path, "/new");       // the stored path, not the old folder
    EXPECT_EQ(folder->access, nullptr);    // and no access was started for it
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 0);
}

TEST_F(FavoriteFoldersTest, UnresolvableBookmarkFallsBackToTheStoredPath) {
    settings.setFavoriteFolder(4, "/gone", "Gone");
    // The bookmark stays in the store but no longer resolves, so the path comes from the
    // favoriteFolder4 key and the failure is logged.
    fake.bookmarks->unresolvable.insert("/gone");
    const auto folder = settings.favoriteFolderPath(4);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path, "/gone");
    EXPECT_EQ(fake.log->lines().at(0).rfind("\u274C Erreur r\u00E9solution bookmark pour favori 4: ", 0), 0u);

    // With the path key gone as well there is nothing to fall back to, and the slot reads as
    // empty. Bytes that form no bookmark end the same way.
    fake.defaults->removeObjectForKey("favoriteFolder4");
    EXPECT_EQ(settings.favoriteFolderPath(4), std::nullopt);
    fake.defaults->setObject(DefaultsValue(DefaultsValue::Bytes{0xde, 0xad}), "favoriteFolder4Bookmark");
    EXPECT_EQ(settings.favoriteFolderPath(4), std::nullopt);
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
}

TEST_F(FavoriteFoldersTest, StaleBookmarkIsRenewedOnlyWhenTheSlotHasAName) {
    const std::string warning = "\u26A0\uFE0F Bookmark p\u00E9rim\u00E9 pour favori 1, recr\u00E9ation...";
    // The second argument gives this bookmark other bytes than a plain one for the same folder, so
    // a comparison of stored values can tell the stale one from its renewal.
    const DefaultsValue staleBookmark(test::FakeBookmarks::bookmarkFor("/moved/named", "made last year"));
    settings.setFavoriteFolder(1, "/named", "Named");
    // Replaces the bookmark just made for "/named": the slot now resolves to "/moved/named" while
    // its path key still holds the old place, as for a folder that has moved.
    fake.defaults->setObject(staleBookmark, "favoriteFolder1Bookmark");
    fake.bookmarks->stale.insert("/moved/named");
    EXPECT_EQ(settings.favoriteFolderPath(1)->path, "/moved/named");
    EXPECT_EQ(fake.log->lines(), (std::vector<std::string>{warning}));
    // Renewal stores the resolved path along with the new bookmark, and the name is carried over.
    EXPECT_EQ(stored("favoriteFolder1"), DefaultsValue("/moved/named"));
    EXPECT_EQ(stored("favoriteFolder1Name"), DefaultsValue("Named"));

    // A fresh bookmark replaces the stale one.
    EXPECT_EQ(stored("favoriteFolder1Bookmark"), DefaultsValue(test::FakeBookmarks::bookmarkFor("/moved/named")));
    EXPECT_EQ(fake.bookmarks->lastCreationOptions(), 2048u);

    // A renewal that fails keeps the stale bookmark: it still resolves to
    // this very folder, and without it the access would be lost.
    fake.log->clear();
    fake.defaults->setObject(staleBookmark, "favoriteFolder1Bookmark");
    fake.bookmarks->failCreation.insert("/moved/named");
    // Kept in a variable on purpose, since its open access is the one counted at the end of the
    // test. The results used within a single expression give theirs up at once.
    const auto renewedOrNot = settings.favoriteFolderPath(1);
    ASSERT_TRUE(renewedOrNot);
    EXPECT_NE(renewedOrNot->access, nullptr);
    EXPECT_EQ(fake.log->lines(),
              (std::vector<std::string>{warning, "\u274C Erreur cr\u00E9ation bookmark pour favori 1: Error "
                                                 "Domain=FakeBookmarks Code=1 \"The bookmark could not be created.\" "
                                                 "path=/moved/named"}));
    EXPECT_EQ(stored("favoriteFolder1Bookmark"), staleBookmark);
    // Lets creation succeed again, so that the missing renewal below can only come from the
    // missing name.
    fake.bookmarks->failCreation.clear();

    fake.log->clear();
    // The folder is still listed as stale, so even this plain bookmark resolves as stale and logs
    // the warning.
    fake.defaults->setObject(DefaultsValue(test::FakeBookmarks::bookmarkFor("/moved/named")), "favoriteFolder1Bookmark");
    fake.defaults->removeObjectForKey("favoriteFolder1Name");
    // Set back to the old path because the first part had updated it; otherwise a skipped renewal
    // would look the same as a done one.
    fake.defaults->setObject(DefaultsValue("/named"), "favoriteFolder1");
    EXPECT_EQ(settings.favoriteFolderPath(1)->path, "/moved/named");
    EXPECT_EQ(fake.log->lines(), (std::vector<std::string>{warning}));
    EXPECT_EQ(stored("favoriteFolder1"), DefaultsValue("/named"));  // not renewed
    EXPECT_EQ(fake.bookmarks->openAccesses(), 1);  // renewedOrNot still holds its access
}

// When access is refused the path is still returned, and letting the result go must not issue a
// stop without a matching start.
TEST_F(FavoriteFoldersTest, RefusedAccessStillGivesThePathAndNeverStopsWhatWasNotStarted) {
    settings.setFavoriteFolder(2, "/locked", "Locked");
    fake.bookmarks->refuseAccess.insert("/locked");
    { EXPECT_EQ(settings.favoriteFolderPath(2)->path, "/locked"); }
    EXPECT_EQ(fake.bookmarks->unbalancedStops(), 0);
}

TEST_F(FavoriteFoldersTest, TimerFavoritesReadAsASetOfIntegers) {
    using Array = DefaultsValue::Array;
    // A repeated entry is harmless: 3, 1, 3 reads as the set {1, 3}. Adding 2 and removing 3 then
    // stores a list of two entries, without the duplicate.
    fake.defaults->setObject(DefaultsValue(Array{DefaultsValue(3), DefaultsValue(1), DefaultsValue(3)}),
                             "timerIncludedFavorites");
    EXPECT_EQ(settings.timerIncludedFavorites(), (std::set<std::int64_t>{1, 3}));
    settings.setTimerFavorite(2, true);
    settings.setTimerFavorite(3, false);
    EXPECT_EQ(settings.timerIncludedFavorites(), (std::set<std::int64_t>{1, 2}));
    EXPECT_EQ(stored("timerIncludedFavorites")->as<Array>().size(), 2u);

    // Each foreign value resembles the number 2 or 1 but is not stored as an integer. One such
    // element makes the whole list read as empty, including the valid 1 beside it.
    for (const DefaultsValue& foreign : {DefaultsValue("2"), DefaultsValue(2.0), DefaultsValue(true)}) {
        fake.defaults->setObject(DefaultsValue(Array{DefaultsValue(1), foreign}), "timerIncludedFavorites");
        EXPECT_TRUE(settings.timerIncludedFavorites().empty());
    }
    // The change starts from what was readable, here the empty set, so the damaged list is
    // replaced by {4} and its 1 is not kept.
    settings.setTimerFavorite(4, true);
    EXPECT_EQ(stored("timerIncludedFavorites"), DefaultsValue(Array{DefaultsValue(4)}));
    fake.defaults->setObject(DefaultsValue("1,2"), "timerIncludedFavorites");
    EXPECT_TRUE(settings.timerIncludedFavorites().empty());
}

TEST_F(FavoriteFoldersTest, PerFolderSortTypesAndTheEffectiveSortType) {
    using Dictionary = DefaultsValue::Dictionary;
    settings.setSortType(SortType::type);
    // Stored sort names are matched with their case: "size" is known and "Size" is not, so "/b"
    // has no type of its own and takes the general one below.
    fake.defaults->setObject(DefaultsValue(Dictionary{{"/a", DefaultsValue("size")}, {"/b", DefaultsValue("Size")}}),
                             "folderSortTypes");
    EXPECT_EQ(settings.sortTypeForFolder("/a"), SortType::size);
    // Finder names the folder "/a/": the same folder, so the same sort type.
    EXPECT_EQ(settings.sortTypeForFolder("/a/"), SortType::size);
    // One trailing slash is forgiven, not two.
    EXPECT_EQ(settings.sortTypeForFolder("/a//"), std::nullopt);
    EXPECT_EQ(settings.sortTypeForFolder("/b"), std::nullopt);
    EXPECT_EQ(settings.effectiveSortType("/a"), SortType::size);
    EXPECT_EQ(settings.effectiveSortType("/b"), SortType::type);

    // Writing with nothing to change still stores the dictionary.
    fake.defaults->removeObjectForKey("folderSortTypes");
    settings.setSortTypeForFolder(std::nullopt, "/none");
    EXPECT_EQ(stored("folderSortTypes"), DefaultsValue(Dictionary{}));

    // One non-text value makes the whole dictionary unusable, and the next write replaces it.
    fake.defaults->setObject(DefaultsValue(Dictionary{{"/a", DefaultsValue("size")}, {"/c", DefaultsValue(3)}}),
                             "folderSortTypes");
    EXPECT_EQ(settings.sortTypeForFolder("/a"), std::nullopt);
    settings.setSortTypeForFolder(SortType::creationDate, "/d");
    EXPECT_EQ(stored("folderSortTypes"), DefaultsValue(Dictionary{{"/d", DefaultsValue("creation_date")}}));
    settings.setSortTypeForFolder(std::nullopt, "/d");
    // Removing the last entry leaves an empty dictionary under the key rather than removing the
    // key.
    EXPECT_EQ(stored("folderSortTypes"), DefaultsValue(Dictionary{}));

    // Either form of a path names one entry: an exact match wins, and a
    // write replaces the entry under the other form.
    fake.defaults->setObject(DefaultsValue(Dictionary{{"/e/", DefaultsValue("size")}, {"/", DefaultsValue("size")}}),
                             "folderSortTypes");
    EXPECT_EQ(settings.sortTypeForFolder("/e"), SortType::size);
    // The entry moves from "/e/" to "/e" instead of standing beside it; two entries for one folder
    // could disagree. The root's entry is untouched.
    settings.setSortTypeForFolder(SortType::name, "/e");
    EXPECT_EQ(stored("folderSortTypes"),
              DefaultsValue(Dictionary{{"/e", DefaultsValue("name")}, {"/", DefaultsValue("size")}}));
    EXPECT_EQ(settings.sortTypeForFolder("/e/"), SortType::name);
    // The root "/" is stored above, yet the empty path does not find it: dropping the slash does
    // not make these two forms of one folder.
    EXPECT_EQ(settings.sortTypeForFolder(""), std::nullopt);
}

}  // namespace
}  // namespace quorvel
