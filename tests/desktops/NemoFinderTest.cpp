// The Nemo backend's logic over fakes of the display, the folder metadata,
// the bus and nemo-desktop, driven by the scripts the app generates.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/nemo/NemoTerms.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::nemo {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeFolderMetadata;
using desktops::test::FakeSession;

// nemo-desktop: records what the layout file held while it was stopped.
class FakeNemoDesktop final : public NemoDesktop {
public:
    // The fixture points this at the path under the config folder that NemoFinder was given.
    // start() reads it, so the two must name the same file or the recorded contents come back
    // empty.
    std::string layoutFile;
    bool up = true;
    // stop() still records the attempt, then returns an error and leaves `up` true, so a test can
    // tell a refused stop from one that was never asked for.
    bool refusesToQuit = false;
    // Stops and starts in the order they came. A start carries the layout file's whole text, which
    // lets one comparison check both the order of the steps and what was written between them.
    std::vector<std::string> events;
    bool running() override { return up; }
    std::optional<PlatformError> stop() override {
        events.push_back("stop");
        if (refusesToQuit) return PlatformError::withMessage("nemo-desktop did not quit");
        up = false;
        return std::nullopt;
    }
    std::optional<PlatformError> start() override {
        // Read at the moment of starting, so the event shows what a restarted nemo-desktop would
        // find. A missing file is no failure here: it reads as empty text.
        std::ifstream in(layoutFile);
        events.push_back("start with " + std::string(std::istreambuf_iterator<char>(in), {}));
        up = true;
        return std::nullopt;
    }
};

constexpr unsigned kNemoPid = 6100;
// Differs from kNemoPid so that the desktop's window and the folder windows belong to different
// processes.
constexpr unsigned kNemoDesktopPid = 6101;
constexpr std::uint32_t kTerminal = 0x400001;

class NemoFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        session.owners = {{kNemoBusName, kNemoPid}};
        // The terminal is the active window from the start. Tests compare session.active with it
        // afterwards to show that aligning did not move the focus.
        session.stack.push_back({{kTerminal, "XTerm", "bash", "xterm", 1}, false, std::nullopt, {}});
        // The desktop's window shows a folder and has a Reload item just as a folder window does,
        // so only its kind and its process set it apart.
        session.stack.push_back({{0x400006, "Nemo-desktop", "Desktop", "nemo-desktop", kNemoDesktopPid}, true,
                                 desktop(), {"menu View/Reload"}});
        session.active = kTerminal;
        nemoDesktop.layoutFile = path("config/nemo/desktop-metadata");
        // The one session fake fills three of the service slots, so presses, opened folders and
        // the active window all end up in the same object. The callbacks for notices and waiting
        // that the GNOME Files fixture passes are left out.
        finder = std::make_unique<NemoFinder>(desktops::SessionServices{session, session, metadata, session},
                                              nemoDesktop, desktop(), path("config"));
    }

    // A Nemo window on the folder, titled with its name, in front of the others.
    std::uint32_t addNemo(const std::string& folder) {
        // The title is what follows the last slash, so a folder passed with a trailing slash would
        // get an empty title. The controls hold no view or sort items: tests built on this window
        // can only see a reload, and those that need the items call session.add themselves.
        return session.add(kNemoPid, "Nemo", folder.substr(folder.find_last_of('/') + 1), folder,
                           {"menu View/Reload", "button Refresh"});
    }

    finder::ScriptOutcome run(const std::string& script) {
        // A fresh host for each script, over the same finder: what carries over from one run to
        // the next is in the finder, the fakes and the files.
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    FakeSession session;
    FakeFolderMetadata metadata;
    FakeNemoDesktop nemoDesktop;
    // Declared last, so it is destroyed before the fakes it was built over.
    std::unique_ptr<NemoFinder> finder;
};

TEST(NemoTerms, TheLayoutFileGetsTheSortOrderAndAutoArrangeAndKeepsTheRest) {
    // With no text at all, the group is created with its three keys.
    EXPECT_EQ(desktopMetadataSortedBy("", "name", false),
              "[desktop-monitor-0]\nnemo-icon-view-sort-by=name\nnemo-icon-view-sort-reversed=false\n"
              "nemo-icon-view-auto-layout=true\n");
    // The three keys go to the top of their group in a fixed order and their old values are
    // dropped: auto-layout=false and sort-by=size do not survive. The group's other key and the
    // icon positions stay as they were.
    EXPECT_EQ(desktopMetadataSortedBy("[desktop-monitor-0]\nnemo-icon-view-keep-aligned=true\n"
                                      "nemo-icon-view-auto-layout=false\n"
                                      "nemo-icon-view-sort-by=size\n\n[a.txt]\nicon-position=1,2\n",
                                      "modification date", true),
              "[desktop-monitor-0]\nnemo-icon-view-sort-by=modification date\nnemo-icon-view-sort-reversed=true\n"
              "nemo-icon-view-auto-layout=true\nnemo-icon-view-keep-aligned=true\n\n[a.txt]\nicon-position=1,2\n");
    // The group is missing, so it is added at the end. The text does not end in a newline, so one
    // has to be put in first, or the header would run on from "x=1".
    EXPECT_EQ(desktopMetadataSortedBy("[other]\nx=1", "size", true),
              "[other]\nx=1\n[desktop-monitor-0]\nnemo-icon-view-sort-by=size\nnemo-icon-view-sort-reversed=true\n"
              "nemo-icon-view-auto-layout=true\n");
}

TEST(NemoTerms, TheDesktopLayoutIsAutoArrangedByNameUnlessTheFileSaysOtherwise) {
    struct Case {
        const char* text;
        DesktopLayout layout;
    };
    // The layout's values are the criterion, whether it is reversed, and auto-arrange. Each
    // missing key falls back by itself: auto-layout=false alone still gives "name", not reversed.
    const Case cases[] = {
        {"", {"name", false, true}},
        {"[a.txt]\nnemo-icon-view-sort-by=size\n", {"name", false, true}},  // another group's keys
        {"[desktop-monitor-0]\nnemo-icon-view-sort-by=size\nnemo-icon-view-sort-reversed=true\n",
         {"size", true, true}},
        {"[desktop-monitor-0]\nnemo-icon-view-auto-layout=false\n", {"name", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(desktopLayoutOf(c.text), c.layout);
    }
}

TEST_F(NemoFinderTest, AligningAFolderSortsItAndPressesItsViewMenusReloadWithoutTakingTheFocus) {
    const std::string work = makeFolder("home/Work");
    addNemo(work);

    const auto outcome = run(FinderScripts::openedFolderScript(work, "modification date"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // The folder had no stored view, so the alignment writes the icon view along with the order.
    EXPECT_EQ(metadata.at(work, kViewKey), "OAFIID:Nemo_File_Manager_Icon_View");
    EXPECT_EQ(metadata.at(work, kSortByKey), "modification date");
    // Dates sort newest first, which Nemo stores as a reversed order.
    EXPECT_EQ(metadata.at(work, kSortReversedKey), "true");
    // Its hidden Refresh button does not re-read the folder's settings; the menu's Reload does.
    EXPECT_THAT(session.events, ElementsAre("press Work menu View/Reload"));
    EXPECT_EQ(session.active, kTerminal);
    // nemo-desktop's window belongs to another process: it is no folder window.
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, work + "/");
}

// Each timer tick runs the front-window script; a reload blanks Nemo's window for a moment.
TEST_F(NemoFinderTest, ATickLeavesAWindowThatAlreadyShowsTheOrderAlone) {
    const std::string work = makeFolder("home/Work");
    addNemo(work);
    const std::string reload = "press Work menu View/Reload";

    // Nothing is stored for the folder yet, so the first run writes the order and has to reload.
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_THAT(session.events, Contains(reload));

    session.events.clear();
    // The stored view, criterion and direction now all match the request, so the second run
    // presses nothing.
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_TRUE(session.events.empty());

    // The user switched the window to list view in Nemo: the next tick shows the icons again.
    metadata.values[{work, kViewKey}] = nemoViewId(finder::ViewKind::list);
    // The stored order still matches, and the differing view alone is enough for a reload. This
    // window offers no Icon View item that could be pressed instead.
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_THAT(session.events, Contains(reload));

    // Sorted so by the user beforehand, from Nemo's own menu.
    const std::string other = makeFolder("home/Other");
    metadata.values[{other, kViewKey}] = nemoViewId(finder::ViewKind::icon);
    metadata.values[{other, kSortByKey}] = "name";
    metadata.values[{other, kSortReversedKey}] = "false";
    // Added last, so it is in front of Work and is the window the front-window script acts on.
    addNemo(other);
    session.events.clear();
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("name")).error);
    EXPECT_TRUE(session.events.empty());
}

// A window already in icon view is re-sorted through Nemo's View menu, which
// sorts at once; a reload (which blanks the view for a fifth of a second) is
// left for what the menu can't do, and a press that did not take is never
// taken for a sorted window.
TEST_F(NemoFinderTest, AWindowInIconViewIsSortedThroughItsViewMenuAndReloadedOnlyWhereThatCantBeDone) {
    const std::string byName = "menu View/By Name", bySize = "menu View/By Size", reversed = "menu View/Reversed Order";
    struct Case {
        const char* name;
        std::set<std::string> checked;  // what the window's view shows before
        bool itemsThere = true;
        bool itemsTake = true;  // Nemo sorts its view when they are pressed
        bool orderOwed = false;  // an earlier reload of the folder failed
        std::vector<std::string> presses;
    };
    // Size is wanted largest first, which takes two items. From "By Name", By Size is pressed and
    // then Reversed Order; from smallest first, only the direction is missing; from largest first,
    // nothing is. When the presses do not take, the reload follows them; when an order is owed,
    // the sort items are not tried at all.
    const std::vector<Case> cases{
        {"shown by name", {byName}, true, true, false, {bySize, reversed}},
        {"shown smallest first", {bySize}, true, true, false, {reversed}},
        {"shown largest first already (the stored order was another)", {bySize, reversed}, true, true, false, {}},
        {"no sort items to read", {}, false, true, false, {"menu View/Reload"}},
        {"items that do not take", {byName}, true, false, false, {bySize, reversed, "menu View/Reload"}},
        {"an order owed since a failed reload", {byName}, true, true, true, {"menu View/Reload"}},
    };
    // Numbers the folders and titles. Windows of earlier cases stay open, and a title of its own
    // lets each case pick out its own presses.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = makeFolder("home/Folder" + std::to_string(++n));
        metadata.values[{folder, kViewKey}] = nemoViewId(finder::ViewKind::icon);
        metadata.values[{folder, kSortByKey}] = "name";
        metadata.values[{folder, kSortReversedKey}] = "false";
        // The mark a failed reload leaves on the folder. It says that the stored order can't be
        // taken for the one on screen.
        if (c.orderOwed) metadata.values[{folder, "metadata::quorvel-order-not-shown"}] = "true";
        std::set<std::string> controls{"menu View/Reload"};
        if (c.itemsThere) controls.insert({byName, bySize, reversed});
        const std::uint32_t id = session.add(kNemoPid, "Nemo", "Folder" + std::to_string(n), folder, controls);
        session.checked[id] = c.checked;
        // Nemo's items: a criterion checks itself alone and keeps the direction, the
        // direction's item turns over; either way Nemo stores what its view shows.
        session.onPress = [&](desktops::test::FakeWindow& w, const session::Control& control) {
            const std::string item = "menu " + control.names.at(0) + "/" + control.names.at(1);
            // Returning here leaves both the checked items and the stored order alone, so a press
            // that did not take can be noticed only by looking at the view again.
            if (!c.itemsTake || item == "menu View/Reload") return;
            std::set<std::string>& on = session.checked[w.x11.id];
            if (item == reversed) {
                // erase() returns 0 when the item was not checked, and then it is inserted: each
                // press turns it over.
                if (!on.erase(reversed)) on.insert(reversed);
            } else {
                on.erase(byName);
                on.erase(bySize);
                on.insert(item);
            }
            // Stored from what is checked, not from what was asked. After By Size alone the folder
            // holds "size" and "false", and only the press of Reversed Order makes it "true".
            metadata.values[{folder, kSortByKey}] = on.count(bySize) ? "size" : "name";
            metadata.values[{folder, kSortReversedKey}] = on.count(reversed) ? "true" : "false";
        };
        session.events.clear();

        const auto outcome = run(FinderScripts::frontWindowScript("size"));

        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        std::vector<std::string> presses;
        for (const std::string& event : session.events) {
            // The space at the end keeps one folder's number from matching a longer one that
            // begins with it, as Folder1 would match Folder10.
            const std::string prefix = "press Folder" + std::to_string(n) + " ";
            if (event.rfind(prefix, 0) == 0) presses.push_back(event.substr(prefix.size()));
        }
        EXPECT_EQ(presses, c.presses);
        // Holds in each case, also where no item was pressed or none took: the order is stored
        // whichever way it is then shown.
        EXPECT_EQ(metadata.at(folder, kSortByKey), "size");
        EXPECT_EQ(metadata.at(folder, kSortReversedKey), "true");
        // A reload does not change the fake's checked items, so they are compared only where
        // pressing the items was enough.
        if (c.itemsThere && c.itemsTake && !c.orderOwed) {
            EXPECT_EQ(session.checked[id], (std::set<std::string>{bySize, reversed}));
        }
        EXPECT_EQ(session.active, kTerminal);
    }
}

// A folder's first alignment writes its view: Nemo's own view items show it
// in place (Caja's test holds the other cases, which the two share).
TEST_F(NemoFinderTest, AFoldersFirstAlignmentShowsItsViewThroughNemosViewItemsWithoutAReload) {
    const std::string iconView = "menu View/Icon View", listView = "menu View/List View";
    const std::string bySize = "menu View/By Size", reversed = "menu View/Reversed Order";
    const std::string fresh = makeFolder("home/Fresh"), listed = makeFolder("home/Listed");
    metadata.values[{listed, kViewKey}] = nemoViewId(finder::ViewKind::list);
    // Nemo's icon view opens in the folder's stored order, and Nemo stores the view it shows.
    session.onPress = [&](desktops::test::FakeWindow& w, const session::Control& control) {
        const std::string item = "menu " + control.names.at(0) + "/" + control.names.at(1);
        if (item == iconView) {
            w.controls.insert({"menu View/By Name", bySize, reversed});
            session.checked[w.x11.id] = {iconView, bySize, reversed};
            metadata.values[{*w.folder, kViewKey}] = nemoViewId(finder::ViewKind::icon);
        } else if (item == bySize || item == reversed) {
            session.checked[w.x11.id].insert(item);
        }
    };
    const std::uint32_t freshId = session.add(kNemoPid, "Nemo", "Fresh", fresh,
                                              {"menu View/Reload", iconView, listView, bySize, reversed});
    // Icon view is shown already, but neither sort item is checked. So Icon View itself needs no
    // press and the two sort items do.
    session.checked[freshId] = {iconView};
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    // In list view the window has no sort items until Icon View is pressed. Once it is, the order
    // is found right and nothing more is pressed.
    const std::uint32_t listedId =
        session.add(kNemoPid, "Nemo", "Listed", listed, {"menu View/Reload", iconView, listView});
    session.checked[listedId] = {listView};
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);

    // The events were not cleared between the two runs, so this one list covers both windows in
    // order.
    std::vector<std::string> presses;
    for (const std::string& event : session.events) {
        if (event.rfind("press ", 0) == 0) presses.push_back(event);
    }
    EXPECT_THAT(presses, ElementsAre("press Fresh menu View/By Size", "press Fresh menu View/Reversed Order",
                                     "press Listed menu View/Icon View"));
    EXPECT_EQ(metadata.at(listed, kViewKey), nemoViewId(finder::ViewKind::icon));
}

TEST_F(NemoFinderTest, AStoppedNemoIsReportedAsNotAnsweringAndNothingIsPressed) {
    const std::string work = makeFolder("home/Work");
    addNemo(work);
    // From here on Nemo's bus name gives no answer, though its window is still in the stack.
    session.silent = kNemoBusName;

    const auto outcome = run(FinderScripts::frontWindowScript("size"));

    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("Nemo does not answer"));
    EXPECT_TRUE(session.events.empty());

    // Only one name is silent at a time, so this moves the silence to nemo-desktop. It is noticed
    // before nemo-desktop is asked to stop.
    session.silent = kNemoDesktopBusName;
    const auto desktopOutcome = run(FinderScripts::desktopScript("size"));
    ASSERT_TRUE(desktopOutcome.error);
    EXPECT_THAT(desktopOutcome.error->message, HasSubstr("nemo-desktop does not answer"));
    EXPECT_TRUE(nemoDesktop.events.empty());
}

TEST_F(NemoFinderTest, TheDesktopIsSortedWhileNemoDesktopIsStoppedAndThenStartedAgain) {
    const auto outcome = run(FinderScripts::desktopScript("size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_THAT(nemoDesktop.events,
                ElementsAre("stop", "start with [desktop-monitor-0]\nnemo-icon-view-sort-by=size\n"
                                    "nemo-icon-view-sort-reversed=true\nnemo-icon-view-auto-layout=true\n"));

    // Already in that order, or in nemo-desktop's own default order: no restart.
    nemoDesktop.events.clear();
    ASSERT_FALSE(run(FinderScripts::desktopScript("size")).error);
    EXPECT_TRUE(nemoDesktop.events.empty());
    // Without the file the layout counts as by name, not reversed and auto-arranged. Asking for
    // "name" then finds nothing to change.
    std::filesystem::remove(nemoDesktop.layoutFile);
    ASSERT_FALSE(run(FinderScripts::desktopScript("name")).error);
    EXPECT_TRUE(nemoDesktop.events.empty());

    nemoDesktop.events.clear();
    nemoDesktop.refusesToQuit = true;
    // "kind" differs from that default, so a restart is needed and the refusal comes into play.
    const auto refused = run(FinderScripts::desktopScript("kind"));
    ASSERT_TRUE(refused.error);
    EXPECT_THAT(refused.error->message, HasSubstr("did not quit"));
    EXPECT_THAT(nemoDesktop.events, ElementsAre("stop"));  // the file it holds was not touched

    // "name" would need no change here, yet it is an error: a stopped nemo-desktop is reported
    // even when the layout already matches.
    nemoDesktop.up = false;
    const auto absent = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(absent.error);
    EXPECT_THAT(absent.error->message, HasSubstr("nemo-desktop is not running"));
}

TEST_F(NemoFinderTest, ALayoutFileThatIsALinkIsLeftAloneAndNemoDesktopKeepsRunning) {
    // The folder has to exist before the link can be made in it.
    makeFolder("config/nemo");
    const std::string outside = makeFile("elsewhere/layout", "[other]\nx=1\n");
    ASSERT_EQ(::symlink(outside.c_str(), path("config/nemo/desktop-metadata").c_str()), 0);

    const auto outcome = run(FinderScripts::desktopScript("size"));

    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("it is a link"));
    // The link is noticed before the stop, so a layout that can't be written does not cost the
    // user a running desktop.
    EXPECT_TRUE(nemoDesktop.events.empty());
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[other]\nx=1\n");
}

// Whoever holds org.freedesktop.FileManager1 (nemo-desktop, another file manager), Nemo opens it.
TEST_F(NemoFinderTest, OpeningAFolderAsksNemoThroughItsOwnName) {
    const std::string folder = makeFolder("home/Downloads");
    // The shared file manager name is not held, so the request has to go to Nemo's own name, which
    // the recorded entry shows in front of the folder.
    session.ownsFileManagerName_ = false;
    // Plays Nemo's answer to the request: a new window on the folder it was asked to show.
    session.onOpen = [&](const std::string& shown) { addNemo(shown); };
    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)").error);
    EXPECT_THAT(session.shown, ElementsAre("org.Nemo " + folder));
}

}  // namespace
}  // namespace quorvel::nemo
