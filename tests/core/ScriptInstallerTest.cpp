#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "install/ScriptInstaller.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

using Lines = std::vector<std::string>;

const std::string kFolder = "/Users/tester/Library/Application Scripts/com.quorvel.app";

class ScriptInstallerTest : public ::testing::Test {
protected:
    void store(const std::vector<std::uint8_t>& bytes) {
        fake.defaults->setObject(DefaultsValue(bytes), "scriptsFolderBookmark");
    }
    bool grantStored() const { return fake.defaults->objectForKey("scriptsFolderBookmark").has_value(); }

    test::FakePlatform fake;
    ScriptInstaller installer{fake.platform()};
};

TEST_F(ScriptInstallerTest, NothingStoredGivesNothingAndDoesNothing) {
    EXPECT_EQ(installer.scriptsFolderURL(), std::nullopt);
    EXPECT_TRUE(fake.log->lines().empty());
    EXPECT_FALSE(grantStored());
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 0);
}

TEST_F(ScriptInstallerTest, AStoredGrantGivesTheFolderWithAccessStartedAnewOnEveryCall) {
    store(test::FakeBookmarks::bookmarkFor(kFolder));

    EXPECT_EQ(installer.scriptsFolderURL(), kFolder);
    EXPECT_EQ(fake.bookmarks->lastResolutionOptions(), 1024u);
    EXPECT_EQ(fake.bookmarks->openAccesses(kFolder), 1);
    // Calls nest: each opens an access of its own for its caller to close.
    EXPECT_EQ(installer.scriptsFolderURL(), kFolder);
    EXPECT_EQ(fake.bookmarks->openAccesses(kFolder), 2);
    EXPECT_TRUE(fake.log->lines().empty());
    EXPECT_TRUE(grantStored());
    // Every run and every poll asks: the folder is only looked up, never made.
    EXPECT_EQ(fake.files->scriptsDirectoryRequests, 0);
    EXPECT_FALSE(fake.files->fileExists(kFolder));

    // Nothing is cached: a changed grant counts at the next call (the
    // folder's path with a trailing "/" is the same folder).
    store(test::FakeBookmarks::bookmarkFor(kFolder + "/"));
    EXPECT_EQ(installer.scriptsFolderURL(), kFolder + "/");
    fake.bookmarks->stale.insert(kFolder + "/");
    EXPECT_EQ(installer.scriptsFolderURL(), std::nullopt);
}

TEST_F(ScriptInstallerTest, UnusableGrantsGiveNothingWithTheirLineAndRemovalRule) {
    const std::string notABookmark("\x00\xff plist?", 9);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(test::FakeBookmarks&)> arrange;
        std::string line;
        bool kept;
    } cases[] = {
        {"bytes that are no bookmark",
         std::vector<std::uint8_t>(notABookmark.begin(), notABookmark.end()),
         [](test::FakeBookmarks&) {},
         // The error's full description, not its short message.
         "\u274C Could not resolve scripts folder bookmark: Error Domain=FakeBookmarks Code=259 "
         "\"The data is not a bookmark.\"",
         false},
        {"folder gone", test::FakeBookmarks::bookmarkFor(kFolder),
         [](test::FakeBookmarks& b) { b.unresolvable.insert(kFolder); },
         "\u274C Could not resolve scripts folder bookmark: Error Domain=FakeBookmarks Code=4 "
         "\"The folder could not be found.\" path=" + kFolder,
         false},
        {"stale", test::FakeBookmarks::bookmarkFor(kFolder),
         [](test::FakeBookmarks& b) { b.stale.insert(kFolder); },
         "\u26A0\uFE0F Scripts folder bookmark is stale, will need re-install", false},
        // Scripts may run only from the application's own folder: a grant of
        // any other is dropped, so the next command asks for the right one.
        {"another folder", test::FakeBookmarks::bookmarkFor(kFolder + "/Sub"), [](test::FakeBookmarks&) {},
         "\u26A0\uFE0F Scripts folder bookmark names another folder (" + kFolder + "/Sub), will need re-install",
         false},
        {"access refused", test::FakeBookmarks::bookmarkFor(kFolder),
         [](test::FakeBookmarks& b) { b.refuseAccess.insert(kFolder); },
         "\u274C Could not start security-scoped access to scripts folder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePlatform fake;
        ScriptInstaller installer(fake.platform());
        fake.defaults->setObject(DefaultsValue(c.bytes), "scriptsFolderBookmark");
        c.arrange(*fake.bookmarks);

        EXPECT_EQ(installer.scriptsFolderURL(), std::nullopt);
        EXPECT_EQ(fake.log->lines(), Lines{c.line});
        EXPECT_EQ(fake.defaults->objectForKey("scriptsFolderBookmark").has_value(), c.kept);
        EXPECT_EQ(fake.bookmarks->openAccesses(), 0);

        // A removed grant is simply absent next time; a kept one is tried again.
        EXPECT_EQ(installer.scriptsFolderURL(), std::nullopt);
        EXPECT_EQ(fake.log->lines(), c.kept ? (Lines{c.line, c.line}) : (Lines{c.line}));
    }
}

TEST_F(ScriptInstallerTest, AccessRefusedOnceIsGrantedWhenThePlatformAllowsItAgain) {
    store(test::FakeBookmarks::bookmarkFor(kFolder));
    fake.bookmarks->refuseAccess.insert(kFolder);
    EXPECT_EQ(installer.scriptsFolderURL(), std::nullopt);

    fake.bookmarks->refuseAccess.clear();
    EXPECT_EQ(installer.scriptsFolderURL(), kFolder);
    EXPECT_EQ(fake.bookmarks->openAccesses(kFolder), 1);
}

}  // namespace
}  // namespace quorvel
