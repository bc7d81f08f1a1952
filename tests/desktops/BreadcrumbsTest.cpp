// Dolphin's breadcrumbs to a folder: the first a place's title, mapped
// through user-places.xbel, then one folder name each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "desktops/session/Breadcrumbs.h"

namespace quorvel::session {
namespace {

using ::testing::HasSubstr;

// The tests cover both directions between what Dolphin shows and a folder's path. placesFromXbel
// turns bookmarks into title and path pairs, pathFromBreadcrumbs uses such pairs to resolve a row
// of crumbs, and captionOf goes from a path back to the title shown. The crumb and caption tests
// use hand-written places, and a callback over a fixed set answers whether a folder exists, so no
// real folder is touched.
TEST(Breadcrumbs, PlacesAreTheLocalFoldersOfTheXbelFile) {
    const std::string xbel = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
 <bookmark href="file:///home/u">
  <title>Home</title>
  <info><metadata owner="http://freedesktop.org"><bookmark:icon name="user-home"/></metadata></info>
 </bookmark>
 <bookmark href="trash:/">
  <title>Trash</title>
 </bookmark>
 <bookmark href="file:///home/u/Caf%C3%A9%20%26%20Co/">
  <title>Caf&#233; &amp; Co</title>
 </bookmark>
 <bookmark href="file:///">
  <title>Root</title>
 </bookmark>
</xbel>)";
    const std::vector<Place> places = placesFromXbel(xbel);
    // Four bookmarks give three places, in file order: "trash:/" is not a file URL and is skipped.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].title, "Home");
    EXPECT_EQ(places[0].path, "/home/u");
    EXPECT_EQ(places[1].title, "Caf\u00e9 & Co");
    // The href is percent-decoded, with %C3%A9 as the UTF-8 bytes of one letter, and loses its
    // trailing slash; the root below keeps its only one.
    EXPECT_EQ(places[1].path, "/home/u/Caf\u00e9 & Co");
    EXPECT_EQ(places[2].path, "/");
    EXPECT_TRUE(placesFromXbel("<bookmark href=\"file:///x\"").empty());  // cut short
}

TEST(Breadcrumbs, CrumbsNameOneFolderThatExistsOrSayWhyNot) {
    const std::set<std::string> folders{"/", "/home/u", "/home/u/Work/Documents", "/home/u/Documents",
                                        "/data/Documents", "/data/Documents/x", "/usr/share/doc", "/home/u/It's mine"};
    const auto isFolder = [&](const std::string& path) { return folders.count(path) != 0; };
    // "Docs" titles two places, and /home/u/Documents has two titles, so neither titles nor paths
    // are unique.
    const std::vector<Place> places{{"Home", "/home/u"}, {"Documents", "/home/u/Documents"},
                                    {"Docs", "/home/u/Documents"}, {"Docs", "/data/Documents"}, {"Root", "/"}};
    struct Case {
        std::vector<std::string> crumbs;
        const char* path;  // or what the error says
        bool found;
    };
    // For "Docs" then "x", /home/u/Documents/x is not in the set but /data/Documents/x is, which
    // leaves one answer. "Docs" alone fits two existing folders and is refused.
    const std::vector<Case> cases{
        {{"Home", "Work", "Documents"}, "/home/u/Work/Documents", true},
        {{"Documents"}, "/home/u/Documents", true},  // a place shows its title alone
        {{"/", "usr", "share", "doc"}, "/usr/share/doc", true},
        {{"/"}, "/", true},
        {{"Root"}, "/", true},
        {{"Home", "It's mine"}, "/home/u/It's mine", true},
        {{"Docs", "x"}, "/data/Documents/x", true},  // two places of one title, one of them holds it
        {{"Docs"}, "names more than one place", false},
        {{"Music"}, "names no local place", false},
        {{"Home", "Gone"}, "the folder it shows, /home/u/Gone, wasn't found", false},
        {{"Home", "a/b"}, "which names no folder", false},
        {{"Home", ".."}, "which names no folder", false},
        {{}, "shows no folder", false},
    };
    for (const Case& c : cases) {
        // Names the crumbs in any failure, as all cases share the same checks.
        SCOPED_TRACE(::testing::PrintToString(c.crumbs));
        const auto path = pathFromBreadcrumbs(c.crumbs, places, "/home/u", isFolder);
        if (c.found) {
            ASSERT_TRUE(path) << path.error().localizedDescription;
            EXPECT_EQ(*path, c.path);
        } else {
            ASSERT_FALSE(path);
            EXPECT_THAT(path.error().localizedDescription, HasSubstr(c.path));
        }
    }
    // Before Dolphin writes its places down, "Home" is the home folder.
    EXPECT_EQ(*pathFromBreadcrumbs({"Home", "Work", "Documents"}, {}, "/home/u", isFolder), "/home/u/Work/Documents");
}

TEST(Breadcrumbs, TheCaptionIsThePlacesTitleElseTheFoldersName) {
    const std::vector<Place> places{{"Home", "/home/u"}};
    EXPECT_EQ(captionOf("/home/u", places), "Home");
    // A folder below a place shows its own name, without the place's title.
    EXPECT_EQ(captionOf("/home/u/Work", places), "Work");
    // The root has no last name to show, so the slash itself is the caption.
    EXPECT_EQ(captionOf("/", places), "/");
}

}  // namespace
}  // namespace quorvel::session
