// The Caja backend's logic over fakes of the display, the accessibility bus,
// the folder metadata and the bus, driven by the scripts the app generates.
#include <fstream>
#include <memory>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/caja/CajaFinder.h"
#include "desktops/caja/CajaTerms.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::caja {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeFolderMetadata;
using desktops::test::FakeSession;

constexpr unsigned kCajaPid = 5100;
constexpr unsigned kOtherPid = 5200;
constexpr std::uint32_t kTerminal = 0x400001;
constexpr std::uint32_t kDesktopWindow = 0x400006;

class CajaFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        session.owners = {{kCajaBusName, kCajaPid}};
        session.stack.push_back({{kTerminal, "XTerm", "bash", "xterm", kOtherPid}, false, std::nullopt, {}});
        session.stack.push_back({{kDesktopWindow, "Caja", "Desktop", "desktop_window", kCajaPid, {0, 0, 1024, 768}},
                                 true,
                                 std::nullopt,
                                 {"menu View/Reload"}});
        session.active = kTerminal;
        finder = std::make_unique<CajaFinder>(
            desktops::SessionServices{session, session, metadata, session,
                                      [this](const std::string& line) { notices.push_back(line); }},
            desktop(), path("config/caja/desktop-metadata"));
    }

    // A Caja window on the folder, titled with its name only, in front of the others.
    std::uint32_t addCaja(const std::string& folder) {
        return session.add(kCajaPid, "Caja", folder.substr(folder.find_last_of('/') + 1), folder, {"button Reload"});
    }

    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    FakeSession session;
    FakeFolderMetadata metadata;
    std::vector<std::string> notices;
    std::unique_ptr<CajaFinder> finder;
};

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

TEST_F(CajaFinderTest, AligningTheFrontWindowSortsItsFolderAndPressesItsReloadWithoutTakingTheFocus) {
    const std::string folder = makeFolder("home/Downloads");
    addCaja(folder);

    const auto outcome = run(FinderScripts::frontWindowScript("size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, "OK");
    EXPECT_EQ(metadata.at(folder, kViewKey), "OAFIID:Caja_File_Manager_Icon_View");
    EXPECT_EQ(metadata.at(folder, kSortByKey), "size");
    EXPECT_EQ(metadata.at(folder, kSortReversedKey), "true");
    EXPECT_THAT(session.events, ElementsAre("press Downloads button Reload"));
    EXPECT_EQ(session.active, kTerminal);
}

// Caja's View menu sorts a window in icon view at once, and its view items
// switch the view in place; its Reload button is left for what the menu
// can't do (Nemo's test holds the other cases of the sort items, which the
// two share).
TEST_F(CajaFinderTest, AFoldersFirstAlignmentShowsItsViewAndOrderThroughTheViewMenu) {
    const std::string icons = "menu View/Icons", list = "menu View/List", compact = "menu View/Compact";
    const std::string byName = "menu View/By Name", bySize = "menu View/By Size", reversed = "menu View/Reversed Order";
    const std::string reload = "button Reload";
    const std::set<std::string> sortItems{byName, bySize, reversed};
    struct Case {
        const char* name;
        std::optional<finder::ViewKind> stored;  // the folder's view before, none for a fresh folder
        bool viewItemsThere = true;
        bool viewTakes = true;        // Caja switches the view when its item is pressed
        bool viewReadsOrder = true;   // the new view opens in the folder's stored order
        std::vector<std::string> presses;
        bool fails = false;
    };
    const std::vector<Case> cases{
        {"a fresh folder, shown in icon view", std::nullopt, true, true, true, {bySize, reversed}},
        {"a folder shown in list view", finder::ViewKind::list, true, true, true, {icons}},
        {"a folder shown in list view, its icon view by name", finder::ViewKind::list, true, true, false,
         {icons, bySize, reversed}},
        {"a folder shown in compact view", finder::ViewKind::column, true, true, true, {icons}},
        {"a view item that does not take", finder::ViewKind::list, true, false, true, {icons}, true},
        {"no view items to read", finder::ViewKind::list, false, true, true, {reload}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = "Folder" + std::to_string(++n);
        const std::string folder = makeFolder("home/" + title);
        const finder::ViewKind shown = c.stored.value_or(finder::ViewKind::icon);
        if (c.stored) metadata.values[{folder, kViewKey}] = cajaViewId(*c.stored);
        const std::string shownItem = shown == finder::ViewKind::icon ? icons
                                      : shown == finder::ViewKind::list ? list
                                                                        : compact;
        std::set<std::string> controls{reload};
        if (c.viewItemsThere) controls.insert({icons, list, compact});
        // The sort items belong to the icon views (icons and compact), not to the list.
        if (shown != finder::ViewKind::list) controls.insert(sortItems.begin(), sortItems.end());
        const std::uint32_t id = session.add(kCajaPid, "Caja", title, folder, controls);
        session.checked[id] = {shownItem};
        if (shown != finder::ViewKind::list) session.checked[id].insert(byName);
        // Caja stores what its view shows as the folder's: the view it switched to, the order it sorts by.
        session.onPress = [&](desktops::test::FakeWindow& w, const session::Control& control) {
            const std::string item = "menu " + control.names.at(0) + "/" + control.names.back();
            std::set<std::string>& on = session.checked[w.x11.id];
            if (item == icons) {
                if (!c.viewTakes) return;
                on = {icons};
                w.controls.insert(sortItems.begin(), sortItems.end());
                metadata.values[{folder, kViewKey}] = cajaViewId(finder::ViewKind::icon);
                const bool bySizeStored = c.viewReadsOrder && metadata.at(folder, kSortByKey) == "size";
                on.insert(bySizeStored ? bySize : byName);
                if (c.viewReadsOrder && metadata.at(folder, kSortReversedKey) == "true") on.insert(reversed);
                return;
            }
            if (item == reversed) {
                if (!on.erase(reversed)) on.insert(reversed);
            } else if (item == byName || item == bySize) {
                on.erase(byName);
                on.erase(bySize);
                on.insert(item);
            } else {
                return;  // the Reload button
            }
            metadata.values[{folder, kSortByKey}] = on.count(bySize) ? "size" : "name";
            metadata.values[{folder, kSortReversedKey}] = on.count(reversed) ? "true" : "false";
        };
        const auto pressesOf = [&] {
            std::vector<std::string> presses;
            for (const std::string& event : session.events) {
                if (event.rfind("press " + title + " ", 0) == 0) presses.push_back(event.substr(title.size() + 7));
            }
            session.events.clear();
            return presses;
        };
        session.events.clear();

        const auto outcome = run(FinderScripts::frontWindowScript("size"));

        EXPECT_EQ(pressesOf(), c.presses);
        EXPECT_EQ(metadata.at(folder, kViewKey), cajaViewId(finder::ViewKind::icon));
        EXPECT_EQ(metadata.at(folder, kSortByKey), "size");
        EXPECT_EQ(metadata.at(folder, kSortReversedKey), "true");
        EXPECT_EQ(session.active, kTerminal);
        if (c.fails) {
            // Never taken for a window that shows the new order: the next clean-up reloads it.
            ASSERT_TRUE(outcome.error);
            EXPECT_THAT(outcome.error->message, HasSubstr("did not switch to View \u2192 Icons"));
            ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
            EXPECT_THAT(pressesOf(), ElementsAre(reload));
            continue;
        }
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        if (c.viewItemsThere) {
            EXPECT_EQ(session.checked[id], (std::set<std::string>{icons, bySize, reversed}));
        }
        // What Caja stored agrees with what was written: the next tick leaves the window alone.
        ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
        EXPECT_THAT(pressesOf(), ElementsAre());
    }
}

TEST_F(CajaFinderTest, AStoppedCajaIsReportedAsNotAnsweringAndNothingIsPressed) {
    addCaja(makeFolder("home/Downloads"));
    session.silent = kCajaBusName;

    for (const std::string& script : {FinderScripts::frontWindowScript("size"), FinderScripts::desktopScript("size")}) {
        const auto outcome = run(script);
        ASSERT_TRUE(outcome.error);
        EXPECT_THAT(outcome.error->message, HasSubstr("Caja does not answer"));
    }
    EXPECT_TRUE(session.events.empty());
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
    const std::uint32_t caja = addCaja(folder);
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

TEST_F(CajaFinderTest, TheSameNameInTwoPlacesIsTwoFoldersAndTheDesktopIsNoFolderWindow) {
    const std::string documents = makeFolder("home/Documents");
    const std::string work = makeFolder("home/Work/Documents");
    session.add(kOtherPid, "Firefox", "Documents", documents, {});
    addCaja(documents);
    addCaja(work);  // opened by the user, not through Quorvel

    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, work + "/|||" + documents + "/");
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("kind")).error);
    EXPECT_EQ(metadata.at(work, kSortByKey), "type");
    EXPECT_EQ(metadata.at(documents, kSortByKey), "");
    EXPECT_THAT(session.events, ElementsAre("press Documents button Reload"));
    EXPECT_TRUE(notices.empty());
}

TEST_F(CajaFinderTest, OpeningAFolderNeedsCajaBehindTheFileManagerName) {
    const std::string folder = makeFolder("home/Downloads");
    session.ownsFileManagerName_ = false;
    const auto refused = run("tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)");
    ASSERT_TRUE(refused.error);
    EXPECT_THAT(refused.error->message, HasSubstr("does not belong to Caja"));
    EXPECT_TRUE(session.shown.empty());

    session.ownsFileManagerName_ = true;
    std::uint32_t caja = 0;
    session.onOpen = [&](const std::string& shown) { caja = addCaja(shown); };
    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)").error);
    EXPECT_THAT(session.shown, ElementsAre(folder));

    session.active = kTerminal;
    ASSERT_FALSE(run("tell application \"Finder\" to activate").error);
    EXPECT_EQ(session.active, kTerminal);
    session.active = caja;
    EXPECT_EQ(desktops::frontmostApplication(session, kCajaClass), "com.apple.finder");
}

TEST_F(CajaFinderTest, AligningTheDesktopPlacesItsIconsInOrderAndReloadsItThroughItsMenu) {
    makeFile("home/Desktop/b.txt", "bb", 100);
    makeFile("home/Desktop/a.txt", "a", 10);
    makeFile("home/Desktop/c.txt", "ccc", 50);
    session.height = 250;  // two rows

    const auto outcome = run(FinderScripts::desktopScript("name"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(metadata.at(desktop() + "/a.txt", kIconPositionKey), "220,22");
    EXPECT_EQ(metadata.at(desktop() + "/b.txt", kIconPositionKey), "220,102");
    EXPECT_EQ(metadata.at(desktop() + "/c.txt", kIconPositionKey), "376,22");
    // The desktop reloads through its own menu, without the focus moving.
    EXPECT_THAT(session.events, ElementsAre("press Desktop menu View/Reload"));
    EXPECT_EQ(session.active, kTerminal);

    // The next tick finds every icon in place: the desktop is not reloaded.
    session.events.clear();
    ASSERT_FALSE(run(FinderScripts::desktopScript("name")).error);
    EXPECT_TRUE(session.events.empty());

    // Caja's own icons where its layout file puts them: the files go around them.
    makeFolder("config/caja");
    std::ofstream(path("config/caja/desktop-metadata")) << "[computer]\ncaja-icon-position=64,22\n";
    ASSERT_FALSE(run(FinderScripts::desktopScript("size")).error);
    EXPECT_EQ(metadata.at(desktop() + "/c.txt", kIconPositionKey), "64,102");
    EXPECT_EQ(metadata.at(desktop() + "/b.txt", kIconPositionKey), "220,22");

    session.stack.pop_back();  // Caja no longer draws the desktop
    const auto failed = run(FinderScripts::desktopScript("size"));
    ASSERT_TRUE(failed.error);
    EXPECT_THAT(failed.error->message, HasSubstr("Caja is not drawing the desktop"));
}

}  // namespace
}  // namespace quorvel::caja
