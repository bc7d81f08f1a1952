// The Caja backend's logic over fakes of the display, the folder metadata and
// the bus, driven by the scripts the app generates.
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "XfceFakes.h"
#include "desktops/caja/CajaFinder.h"
#include "desktops/caja/CajaTerms.h"
#include "desktops/xfce/XfceFinder.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::caja {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using xfce::test::DictionaryHost;
using xfce::test::FakeFolderMetadata;
using xfce::test::FakeWindowSystem;

constexpr std::uint32_t kTerminal = 0x400001;
constexpr std::uint32_t kDesktopWindow = 0x400006;

class CajaFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        windows.stack.push_back({kTerminal, "XTerm", "bash", "xterm"});
        windows.stack.push_back({kDesktopWindow, "Caja", "Desktop", "desktop_window"});
        windows.active = kTerminal;
        finder = std::make_unique<CajaFinder>(
            CajaServices{windows, metadata, bus},
            CajaPlaces{path("home"), desktop(), {path("home/Documents")}, path("state/caja-opened-folders"),
                       path("config/caja/desktop-metadata")});
    }

    // A Caja window titled with the folder's name, in front of the others.
    std::uint32_t addCaja(const std::string& title) {
        const std::uint32_t id = 0x600000 + static_cast<std::uint32_t>(windows.stack.size());
        windows.stack.insert(windows.stack.begin(), {id, "Caja", title, "caja"});
        return id;
    }

    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    FakeWindowSystem windows;
    FakeFolderMetadata metadata;
    xfce::test::FakeFileManagerBus bus;
    std::unique_ptr<CajaFinder> finder;
};

TEST(CajaTerms, ATitleNamesAFolderOnlyWhenExactlyOneKnownFolderHasThatName) {
    const std::vector<std::string> known{"/", "/home/u", "/home/u/Documents", "/home/u/Work/Documents", "/home/u/Work",
                                         "/home/u/Work"};
    struct Case {
        const char* title;
        const char* folder;  // nothing when the title is unknown or ambiguous
        const char* why;
    };
    const Case cases[] = {
        {"Work", "/home/u/Work", ""},  // the same folder twice is still one
        {"u", "/home/u", ""},
        {"/", "/", ""},
        {"Documents", nullptr, "fits several folders (/home/u/Documents, /home/u/Work/Documents)"},
        {"Music", nullptr, "no folder Quorvel knows has that name"},
        {"", nullptr, "no folder Quorvel knows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto folder = folderForTitle(c.title, known);
        if (c.folder != nullptr) {
            ASSERT_TRUE(folder) << folder.error().localizedDescription;
            EXPECT_EQ(*folder, c.folder);
        } else {
            ASSERT_FALSE(folder);
            EXPECT_THAT(folder.error().localizedDescription, HasSubstr(c.why));
        }
    }
}

TEST(CajaTerms, DesktopIconsFillCajasGridDownwardsAroundCajasOwnIcons) {
    using Positions = std::vector<std::string>;
    // As Caja 1.26 lays out a fresh desktop on 1024x768: Computer and Home on
    // top of the first column, Trash placed after the files.
    const std::string layout =
        "[directory]\ncaja-icon-view-keep-aligned=true\n\n[home]\ncaja-icon-position=64,102\nicon-scale=1\n\n"
        "[trash]\ncaja-icon-position=220,582\n\n[computer]\ncaja-icon-position=64,22\n";
    const auto own = cajaOwnIconCells(layout);
    EXPECT_EQ(own, (std::set<DesktopCell>{{0, 0}, {0, 1}, {1, 7}}));
    // Nine rows of 80 pixels fit 768 from the top margin.
    const Positions positions = desktopIconPositions(17, 768, own);
    EXPECT_EQ(positions.front(), "64,182");
    EXPECT_EQ(positions[6], "64,662");
    EXPECT_EQ(positions[7], "220,22");
    EXPECT_EQ(positions[13], "220,502");
    EXPECT_EQ(positions[14], "220,662");  // past the Trash
    EXPECT_EQ(positions[15], "376,22");
    // A hand-placed icon off the grid still keeps its nearest cell free.
    EXPECT_EQ(cajaOwnIconCells("[computer]\ncaja-icon-position=100,60\n"), (std::set<DesktopCell>{{0, 0}}));
    // Without Caja's layout, its first column stays free for its icons.
    EXPECT_EQ(desktopIconPositions(2, 768, std::nullopt), (Positions{"220,22", "220,102"}));
    // A screen too small for one row still takes one icon a column.
    EXPECT_EQ(desktopIconPositions(2, 50, std::set<DesktopCell>{}), (Positions{"64,22", "220,22"}));
}

TEST_F(CajaFinderTest, AligningTheFrontWindowSortsItsFolderReloadsItAndGivesFocusBack) {
    const std::string folder = makeFolder("home/Downloads");
    const std::uint32_t caja = addCaja("Downloads");

    const auto outcome = run(FinderScripts::frontWindowScript("size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, "OK");
    EXPECT_EQ(metadata.at(folder, kViewKey), "OAFIID:Caja_File_Manager_Icon_View");
    EXPECT_EQ(metadata.at(folder, kSortByKey), "size");
    EXPECT_EQ(metadata.at(folder, kSortReversedKey), "true");
    EXPECT_THAT(windows.events,
                ElementsAre("focus " + std::to_string(caja), "key ctrl+r", "focus " + std::to_string(kTerminal)));
    EXPECT_EQ(windows.active, kTerminal);
}

TEST_F(CajaFinderTest, AStoppedCajaIsReportedAsNotAnsweringAndNothingIsTypedIntoIt) {
    makeFolder("home/Downloads");
    addCaja("Downloads");
    bus.silent = kCajaBusName;

    for (const std::string& script : {FinderScripts::frontWindowScript("size"), FinderScripts::desktopScript("size")}) {
        const auto outcome = run(script);
        ASSERT_TRUE(outcome.error);
        EXPECT_THAT(outcome.error->message, HasSubstr("Caja does not answer"));
    }
    EXPECT_TRUE(windows.events.empty());
}

// The list of folders Quorvel opened is its own file; what stands there instead is left alone.
TEST_F(CajaFinderTest, AnOpenedFoldersListThatIsAFifoIsNeitherReadNorReplaced) {
    makeFolder("state");
    ASSERT_EQ(::mkfifo(path("state/caja-opened-folders").c_str(), 0600), 0);
    const std::string folder = makeFolder("home/Work/Deep");

    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)").error);

    EXPECT_THAT(bus.shown, ElementsAre(folder));
    struct stat info {};
    ASSERT_EQ(::lstat(path("state/caja-opened-folders").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(CajaFinderTest, EachCriterionBecomesCajasSortAndDirection) {
    struct Case {
        const char* term;
        const char* sortBy;
        const char* reversed;
    };
    const Case cases[] = {
        {"name", "name", "false"},
        {"kind", "type", "false"},
        {"modification date", "modification date", "true"},
        {"creation date", "creation date", "true"},
        {"size", "size", "true"},
    };
    const std::string folder = makeFolder("home/Work");
    const std::uint32_t caja = addCaja("Work");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const auto outcome = run(FinderScripts::frontWindowScript(c.term));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_EQ(metadata.at(folder, kSortByKey), c.sortBy);
        EXPECT_EQ(metadata.at(folder, kSortReversedKey), c.reversed);
        const auto arrangement = finder->arrangementOf(static_cast<int>(caja));
        ASSERT_TRUE(arrangement);
        ASSERT_TRUE(*arrangement);
        EXPECT_EQ(finder::termOf(**arrangement), c.term);
    }
}

TEST_F(CajaFinderTest, WindowsAreCajasFolderWindowsAndAnAmbiguousTitleHasNoFolder) {
    const std::string documents = makeFolder("home/Documents");
    makeFolder("projects/Documents");
    const std::string outside = makeFolder("projects/Reports");
    windows.stack.push_back({0x700002, "Firefox", "Documents", "Navigator"});
    addCaja("Documents");
    addCaja("Reports");  // outside home: unknown until Quorvel opens it

    auto outcome = run(FinderScripts::windowPathsScript());
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, documents + "/");
    EXPECT_EQ(run("tell application \"Finder\" to return count of Finder windows").result, "2");
    auto front = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(front.error);
    EXPECT_THAT(front.error->message, HasSubstr("no folder Quorvel knows has that name"));

    // Quorvel opening folders makes them known, across scripts.
    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + outside + "\" as alias)").error);
    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + path("projects/Documents") +
                     "\" as alias)").error);
    EXPECT_THAT(bus.shown, ElementsAre(outside, path("projects/Documents")));
    CajaFinder later(CajaServices{windows, metadata, bus},
                     CajaPlaces{path("home"), desktop(), {}, path("state/caja-opened-folders"),
                                path("config/caja/desktop-metadata")});
    auto reports = later.folderOf(static_cast<int>(windows.stack.front().id));
    ASSERT_TRUE(reports);
    EXPECT_EQ(*reports, outside);
    // "Documents" now fits two folders: that window's folder can't be told.
    auto ambiguous = later.folderOf(static_cast<int>(windows.stack[1].id));
    ASSERT_FALSE(ambiguous);
    EXPECT_THAT(ambiguous.error().localizedDescription, HasSubstr("fits several folders"));
}

TEST_F(CajaFinderTest, OpeningAFolderNeedsCajaBehindTheFileManagerName) {
    const std::string folder = makeFolder("home/Downloads");
    bus.ours = false;
    const auto refused = run("tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)");
    ASSERT_TRUE(refused.error);
    EXPECT_THAT(refused.error->message, HasSubstr("does not belong to Caja"));
    EXPECT_TRUE(bus.shown.empty());

    const std::uint32_t caja = addCaja("Downloads");
    ASSERT_FALSE(run("tell application \"Finder\" to activate").error);
    EXPECT_EQ(windows.active, caja);
    EXPECT_EQ(xfce::frontmostApplication(windows, kCajaClass), "com.apple.finder");
}

TEST_F(CajaFinderTest, AligningTheDesktopPlacesItsIconsInOrderAndReloadsIt) {
    makeFile("home/Desktop/b.txt", "bb", 100);
    makeFile("home/Desktop/a.txt", "a", 10);
    makeFile("home/Desktop/c.txt", "ccc", 50);
    windows.height = 250;  // two rows

    const auto outcome = run(FinderScripts::desktopScript("name"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(metadata.at(desktop() + "/a.txt", kIconPositionKey), "220,22");
    EXPECT_EQ(metadata.at(desktop() + "/b.txt", kIconPositionKey), "220,102");
    EXPECT_EQ(metadata.at(desktop() + "/c.txt", kIconPositionKey), "376,22");
    EXPECT_EQ(windows.events.front(), "focus " + std::to_string(kDesktopWindow));
    EXPECT_EQ(windows.events[1], "key ctrl+r");
    EXPECT_EQ(windows.active, kTerminal);

    // The next tick finds every icon in place: the desktop is not reloaded.
    windows.events.clear();
    ASSERT_FALSE(run(FinderScripts::desktopScript("name")).error);
    EXPECT_TRUE(windows.events.empty());

    // Caja's own icons where its layout file puts them: the files go around them.
    makeFolder("config/caja");
    std::ofstream(path("config/caja/desktop-metadata")) << "[computer]\ncaja-icon-position=64,22\n";
    ASSERT_FALSE(run(FinderScripts::desktopScript("size")).error);
    EXPECT_EQ(metadata.at(desktop() + "/c.txt", kIconPositionKey), "64,102");
    EXPECT_EQ(metadata.at(desktop() + "/b.txt", kIconPositionKey), "220,22");

    windows.stack.pop_back();  // Caja no longer draws the desktop
    const auto failed = run(FinderScripts::desktopScript("size"));
    ASSERT_TRUE(failed.error);
    EXPECT_THAT(failed.error->message, HasSubstr("Caja is not drawing the desktop"));
}

}  // namespace
}  // namespace quorvel::caja
