// The Dolphin backend's logic over fakes of the display, of the accessibility
// bus and of Dolphin's bus interface, driven by the scripts the app generates.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeDolphinAccessibility.h"
#include "SessionFakes.h"
#include "desktops/dolphin/DolphinFinder.h"
#include "desktops/dolphin/DolphinTerms.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::dolphin {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeSession;
using test::FakeDolphinAccessibility;

// Runs Finder scripts, and some direct calls, against a DolphinFinder wired to fakes, then checks
// the actions, opened folders, notices and errors that come out. addDolphin() puts one window into
// three places at once, the session's stack, the bus's list and the accessibility panes, and the
// finder has to join them again. run() drives the fixture's one finder, so what it remembers lasts
// through a test until fresh() replaces it. Wayland tests call nativeWayland() first, which moves
// the bus to ids the compositor doesn't know. Two plain table tests cover the URI and dolphinrc
// helpers.
constexpr unsigned kDolphinProcess = 42;

// Dolphin on the bus: its windows, the folders each shows, and the actions
// triggered in each ("6291457 sort_by_size").
class FakeDolphinBus final : public DolphinBus {
public:
    // addDolphin() appends here, so the last element is the window just added; addWaylandDolphin()
    // relies on that.
    std::vector<DolphinWindow> open;
    std::map<std::uint32_t, std::set<std::string>> shows;  // the URIs each window shows
    // Holds successful actions only, in the order they were triggered, so ElementsAre checks the
    // order too.
    std::vector<std::string> actions;
    std::optional<std::string> unknownAction;  // Dolphin lacks it
    std::vector<std::string> opened;
    std::map<std::string, std::string> captions;  // by the window's path; a window not here can't tell its caption

    Expected<std::vector<DolphinWindow>> windows() override { return open; }
    Expected<bool> isUrlOpen(const DolphinWindow& window, const std::string& uri) override {
        // Compared as exact text, so a folder encoded in another way counts as not open. A window
        // with no entry gets an empty one here and answers false, not an error.
        return shows[window.x11Id].count(uri) != 0;
    }
    std::optional<PlatformError> activateAction(const DolphinWindow& window, const std::string& action) override {
        // An unset optional equals no string, so by default every action succeeds. A refused one
        // returns before it is recorded.
        if (action == unknownAction) return PlatformError::withMessage("Can't trigger Dolphin's action " + action);
        actions.push_back(std::to_string(window.x11Id) + " " + action);
        return std::nullopt;
    }
    std::optional<PlatformError> openDirectory(const DolphinWindow& window, const std::string& uri) override {
        opened.push_back(std::to_string(window.x11Id) + " " + uri);
        return std::nullopt;
    }
    Expected<std::string> caption(const DolphinWindow& window) override {
        const auto found = captions.find(window.path);
        if (found == captions.end()) return PlatformError::withMessage("no answer");
        return found->second;
    }
};

// Lies below the ids addDolphin() hands out, so it can't collide with a Dolphin window.
constexpr std::uint32_t kTerminal = 0x400001;

class DolphinFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        windows.stack.push_back({{kTerminal, "XTerm", "bash", "xterm"}, false, std::nullopt, {}});
        // With the focus on a window that isn't Dolphin's, a test can see whether a script took it
        // away.
        windows.active = kTerminal;
        makeFolder("home/.config");
        fresh();
    }

    // A finder that has listed nothing yet, as each script's is.
    void fresh() {
        // Builds the X11 set-up, so calling this after nativeWayland() would take the compositor's
        // list away from the finder again.
        finder = std::make_unique<DolphinFinder>(bus, windows, accessibility, desktop(), path("home/.config"),
                                                 [this](const std::string& line) { notices.push_back(line); });
    }

    // A Dolphin window on top of the others, on the folder, or split with the
    // second folder in its right pane; the title names the active pane.
    std::uint32_t addDolphin(const std::string& folder, std::optional<std::string> right = std::nullopt,
                             bool rightActive = false, unsigned process = kDolphinProcess) {
        // Taken from the stack's size before the new window goes in: with the terminal alone that
        // is 0x600000 + 1, or 6291457 in the recorded actions.
        const std::uint32_t id = 0x600000 + static_cast<std::uint32_t>(windows.stack.size());
        // rightActive needs a second folder, as the optional is read without a check.
        const std::string shown = rightActive ? *right : folder;
        // Keeps the last part of the path, so home/a/Docs and home/b/Docs both give Docs. The
        // tests of twins depend on that.
        const std::string caption = shown.substr(shown.find_last_of('/') + 1);
        session::X11Window x11{id, "dolphin", caption + " \u2014 Dolphin", "dolphin", process};
        // The front of the vector is the top of the stack, so the window added last is the front
        // Finder window.
        windows.stack.insert(windows.stack.begin(), {x11, false, std::nullopt, {}});
        bus.open.push_back({"org.kde.dolphin-" + std::to_string(process),
                            "/dolphin/Dolphin_" + std::to_string(bus.open.size() + 1), id});
        // The bus knows which URIs a window shows but not in which pane; left and right come from
        // the accessibility fake.
        bus.shows[id].insert(fileUri(folder));
        accessibility.panes[id].left = folder;
        if (right) {
            bus.shows[id].insert(fileUri(*right));
            accessibility.panes[id].right = *right;
        }
        return id;
    }

    // Dolphin on Qt's Wayland platform in a compositor that lists its windows (`windows`), with no X11
    // display: the windows added so far and from now on draw windows the compositor lists, and each bus
    // window's id is Qt's own, which names none of them.
    void nativeWayland() {
        // The X11 session is made to fail, so the windows a test sees must come from the
        // compositor's list.
        noX11.failure = "Can't open the X11 display.";
        finder = std::make_unique<DolphinFinder>(
            bus, noX11, accessibility, desktop(), path("home/.config"),
            [this](const std::string& line) { notices.push_back(line); }, nullptr, &windows);
        wayland = true;
        // Windows added before the switch get Qt's ids here; later ones get them in
        // addWaylandDolphin().
        for (DolphinWindow& d : bus.open) toQtId(d);
    }
    // Gives a bus window an id that only the bus uses: 0x600001 becomes 0x601001. The
    // accessibility panes keep the compositor's id, since their frames are looked up from the
    // stack. Call it once for a window, while the bus still holds the compositor's id, or no title
    // is found for its caption.
    void toQtId(DolphinWindow& d) {
        const std::uint32_t qtId = d.x11Id + 0x1000;
        bus.shows[qtId] = bus.shows[d.x11Id];
        bus.shows.erase(d.x11Id);
        // The caption is what can still join the two sides, so it comes from the title of the
        // window with the old id. That is why x11Id changes last.
        for (const auto& w : windows.stack) {
            if (w.x11.id == d.x11Id) bus.captions[d.path] = captionFromTitle(w.x11.title);
        }
        d.x11Id = qtId;
    }
    // Returns the compositor's id, on which the finder's window ids are based; after
    // nativeWayland() the bus's id for the same window is 0x1000 higher. The left pane is the
    // active one.
    std::uint32_t addWaylandDolphin(const std::string& folder, std::optional<std::string> right = std::nullopt,
                                    unsigned process = kDolphinProcess) {
        const std::uint32_t id = addDolphin(folder, std::move(right), false, process);
        if (wayland) toQtId(bus.open.back());
        return id;
    }

    // SetUp() has already built the finder when a test calls this, so the file takes effect only
    // because the finder reads dolphinrc later than in its constructor.
    void keepAViewForEachFolder() {
        std::ofstream(path("home/.config/dolphinrc")) << "[General]\nGlobalViewProps=false\n";
    }

    // Each call wraps the same finder in a new host, so a later script, or a direct call on the
    // finder, sees what an earlier script set.
    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    // Serves as the X11 session, and as the compositor's list once nativeWayland() has run. It is
    // declared before the accessibility fake, which keeps a reference to it.
    FakeSession windows;
    FakeSession noX11;
    bool wayland = false;
    FakeDolphinBus bus;
    FakeDolphinAccessibility accessibility{windows};
    std::vector<std::string> notices;
    // Declared last, so it is destroyed before the fakes and the notices it refers to.
    std::unique_ptr<DolphinFinder> finder;
};

TEST(DolphinTerms, AFolderIsNamedByTheUriDolphinHoldsForIt) {
    struct Case {
        const char* folder;
        const char* uri;
    };
    // Dolphin's own URLs leave a path's sub-delimiters as they are: "It%27s" is another folder to it.
    const Case cases[] = {
        {"/home/u/It's mine", "file:///home/u/It's%20mine"},
        {"/home/u/a+b&c=d;e,f!(g)*h$i:j@k~l", "file:///home/u/a+b&c=d;e,f!(g)*h$i:j@k~l"},
        {"/home/u/#1?x%41", "file:///home/u/%231%3Fx%2541"},
        {"/home/u/\u00e9\"<>\\", "file:///home/u/%C3%A9%22%3C%3E%5C"},
    };
    // A # or ? would end the path of a URI, so they become %23 and %3F. A percent sign in a name
    // becomes %25: x%41 is sent as x%2541, or it would be read back as xA. The accented letter
    // goes out as its UTF-8 bytes, C3 A9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(fileUri(c.folder), c.uri);
    }
}

TEST(DolphinTerms, OneViewIsSharedUnlessDolphinrcSaysOtherwise) {
    struct Case {
        const char* dolphinrc;
        bool shared;
    };
    // Only a false value of exactly this key in [General] turns sharing off. An empty file, a
    // missing key, the key in another group or a longer key that begins the same leave it on. CRLF
    // line ends, spaces round the equals sign and KConfig's [$i] marker must not hide the value.
    const Case cases[] = {
        {"", true},
        {"[General]\nVersion=202\n", true},
        {"[General]\nGlobalViewProps=false\n", false},
        {"[General]\r\nGlobalViewProps[$i] = false\r\n", false},
        {"[General]\nGlobalViewProps=true\n", true},
        {"[MainWindow]\nGlobalViewProps=false\n[General]\nVersion=1\n", true},
        {"[General]\nGlobalViewPropsX=false\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dolphinrc);
        EXPECT_EQ(sharesOneView(c.dolphinrc), c.shared);
    }
}

// The folder's window lies under another one, so it has to be found by its path and not taken from
// the front. The last check still lists Other first: arranging Work didn't raise it.
TEST_F(DolphinFinderTest, AligningAFolderTriggersItsWindowsActionsWithoutMovingTheFocus) {
    const std::string work = makeFolder("home/Work");
    const std::string other = makeFolder("home/Other");
    const std::uint32_t workWindow = addDolphin(work);
    addDolphin(other);
    const std::string id = std::to_string(workWindow);

    const auto outcome = run(FinderScripts::openedFolderScript(work, "modification date"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // The sort and its direction are expected twice, in that order each time, so a backend that
    // skipped a repeated sort would fail here.
    EXPECT_THAT(bus.actions, ElementsAre(id + " icons", id + " sort_by_modificationtime", id + " descending",
                                         id + " sort_by_modificationtime", id + " descending"));
    EXPECT_TRUE(windows.events.empty());  // no focus, no keystroke
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, other + "/|||" + work + "/");
}

TEST_F(DolphinFinderTest, EachCriterionHasItsActionAndDirection) {
    const std::string work = makeFolder("home/Work");
    const std::string id = std::to_string(addDolphin(work));
    struct Case {
        const char* term;
        const char* sortAction;
        const char* direction;
    };
    // The script names only the criterion, so the direction is the backend's to choose: name and
    // kind go up, size and both dates go down.
    const Case cases[] = {
        {"name", "sort_by_text", "ascending"},
        {"kind", "sort_by_type", "ascending"},
        {"size", "sort_by_size", "descending"},
        {"modification date", "sort_by_modificationtime", "descending"},
        {"creation date", "sort_by_creationtime", "descending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        // One window and one finder serve all the rows, so without this the actions of earlier
        // rows would be compared too.
        bus.actions.clear();
        const auto outcome = run("tell application \"Finder\" to clean up front Finder window by " +
                                 std::string(c.term));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_THAT(bus.actions, ElementsAre(id + " " + c.sortAction, id + " " + c.direction));
    }
}

// The bus fake has no call that reads a view or an order back, so the answers come from what the
// finder keeps for the window. Before anything is set it answers icon view and no arrangement.
TEST_F(DolphinFinderTest, AWindowAnswersTheViewAndOrderSetInIt) {
    const int id = static_cast<int>(addDolphin(makeFolder("home/Work")));
    EXPECT_EQ(*finder->viewKindOf(id), finder::ViewKind::icon);
    EXPECT_EQ(*finder->arrangementOf(id), std::nullopt);
    ASSERT_FALSE(run("tell application \"Finder\"\nset current view of front Finder window to list view\n"
                     "set arrangement of (icon view options of front Finder window) to arranged by size\nend tell")
                     .error);
    EXPECT_EQ(*finder->viewKindOf(id), finder::ViewKind::list);
    EXPECT_EQ(*finder->arrangementOf(id), finder::ArrangeBy::size);
    EXPECT_THAT(bus.actions, ElementsAre(std::to_string(id) + " details", std::to_string(id) + " sort_by_size",
                                         std::to_string(id) + " descending"));
    EXPECT_FALSE(finder->viewKindOf(id + 1));  // a window that is gone
}

TEST_F(DolphinFinderTest, TheWindowsComeInStackingOrderAndOthersAreLeftOut) {
    const std::string work = makeFolder("home/Work");
    const std::string other = makeFolder("home/Other");
    addDolphin(work);
    addDolphin(other);
    // A Dolphin window the bus does not list (a dialog, another user's) is not one of ours.
    windows.stack.insert(windows.stack.begin(),
                         {{0x700001, "dolphin", "Work \u2014 Dolphin", "dolphin", kDolphinProcess}, false, std::nullopt, {}});

    // The extra window is on top, belongs to the same process and has Work's title, so none of
    // these is enough to admit it: its id must be on the bus.
    EXPECT_EQ(run("tell application \"Finder\" to return count of Finder windows").result, "2");
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, other + "/|||" + work + "/");
    // Activating takes the focus from no one.
    ASSERT_FALSE(run("tell application \"Finder\" to activate").error);
    EXPECT_EQ(windows.active, kTerminal);
}

// Scripts see ids based on the compositor's, with kRightPane added for a right pane, while actions
// must go to the bus's own. For Other that is 0x600002 against 0x601002.
TEST_F(DolphinFinderTest, InANativeWaylandSessionEachWindowGoesWithItsProcesssBusWindowOfItsCaption) {
    const std::string work = makeFolder("home/Work");
    const std::string right = makeFolder("home/Right");
    const std::string other = makeFolder("home/Other");
    const std::string third = makeFolder("home/Third");
    nativeWayland();
    // Runs in a process of its own, so the pairing has to work across more than one process.
    const std::uint32_t elsewhere = addWaylandDolphin(third, std::nullopt, kDolphinProcess + 1);
    const std::uint32_t otherWindow = addWaylandDolphin(other);
    const std::uint32_t split = addWaylandDolphin(work, right);
    // The bus lists its windows in an order of its own, not the compositor's.
    std::reverse(bus.open.begin(), bus.open.end());

    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result,
              work + "/|||" + right + "/|||" + other + "/|||" + third + "/");
    EXPECT_THAT(*finder->windowIdsFrontToBack(),
                ElementsAre(static_cast<int>(split), static_cast<int>(split) + DolphinFinder::kRightPane,
                            static_cast<int>(otherWindow), static_cast<int>(elsewhere)));
    const auto outcome = run(FinderScripts::openedFolderScript(other, "size"));
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // Triggered on the bus window that draws it: Qt's id for it, never another window's.
    const std::string qtId = std::to_string(otherWindow + 0x1000);
    EXPECT_THAT(bus.actions, ::testing::Contains(qtId + " sort_by_size"));
    // Contains alone would also pass if a second window had been arranged, hence this check on
    // each action.
    EXPECT_THAT(bus.actions, ::testing::Each(::testing::StartsWith(qtId + " ")));
    EXPECT_THAT(notices, ::testing::IsEmpty());
}

// A guessed pairing could arrange the wrong window, so an unclear one is left out with a notice.
// Work is still listed, and the matcher wants exactly four notices: one for each Twin, one for the
// unread caption and one for Gone.
TEST_F(DolphinFinderTest, AWaylandWindowThatCantBePairedExactlyIsSkippedAndSaysWhy) {
    const std::string work = makeFolder("home/Work");
    const std::string twinA = makeFolder("home/a/Twin");
    const std::string twinB = makeFolder("home/b/Twin");
    const std::string mute = makeFolder("home/Mute");
    nativeWayland();
    addWaylandDolphin(work);
    addWaylandDolphin(twinA);
    addWaylandDolphin(twinB);
    addWaylandDolphin(mute);
    // Mute is the fourth window added, hence Dolphin_4 in its notice. This must come before the
    // push below, while Mute is still the last element.
    bus.captions.erase(bus.open.back().path);
    // A bus window whose caption the compositor shows for no window of its process.
    bus.open.push_back({"org.kde.dolphin-" + std::to_string(kDolphinProcess), "/dolphin/Dolphin_9", 0x9999});
    bus.captions["/dolphin/Dolphin_9"] = "Gone";

    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, work + "/");
    EXPECT_THAT(notices, ::testing::UnorderedElementsAre(
                             HasSubstr("\u201cTwin \u2014 Dolphin\u201d: 2 windows of its process have that caption"),
                             HasSubstr("\u201cTwin \u2014 Dolphin\u201d: 2 windows of its process have that caption"),
                             HasSubstr("/dolphin/Dolphin_4 of org.kde.dolphin-42: its caption can't be read"),
                             HasSubstr("\u201cGone\u201d: the compositor lists no window of its process")));
}

// The title names Right, so the id with the offset comes before the plain one, which stands for
// the left pane. The second process matters too: the accessibility fake refuses a handle once
// another process has been listed, so the panes of one process must be read before the next is
// listed.
TEST_F(DolphinFinderTest, ASplitWindowIsTwoWindowsTheActivePaneFirst) {
    const std::string work = makeFolder("home/Work");
    const std::string right = makeFolder("home/Right");
    const std::string other = makeFolder("home/Other");
    addDolphin(other, std::nullopt, false, kDolphinProcess + 1);  // a Dolphin of its own, started with --new-window
    const std::uint32_t split = addDolphin(work, right, true);

    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, right + "/|||" + work + "/|||" + other + "/");
    EXPECT_THAT(*finder->windowIdsFrontToBack(),
                ElementsAre(static_cast<int>(split) + DolphinFinder::kRightPane, static_cast<int>(split), ::testing::_));
}

// An action works on the active pane, here Work. With no dolphinrc both panes share one view, so
// the finder changes it there and then makes the window load it again, which carries it to Right.
TEST_F(DolphinFinderTest, TheInactivePaneTakesTheSharedViewWhenTheWindowReadsItsViewsAgain) {
    const std::string work = makeFolder("home/Work");
    const std::string right = makeFolder("home/Right");
    const std::string id = std::to_string(addDolphin(work, right));  // the left pane is active

    const auto outcome = run(FinderScripts::openedFolderScript(right, "size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // Triggered in pairs because the action toggles the status bar: the second one puts it back as
    // it was.
    const std::string reread = id + " options_show_statusbar";
    EXPECT_THAT(bus.actions, ElementsAre(id + " icons", reread, reread, id + " sort_by_size", id + " descending", reread,
                                         reread, id + " sort_by_size", id + " descending", reread, reread));
    EXPECT_TRUE(windows.events.empty());  // no focus, no keystroke
}

// With a view for each folder, a sort in one pane doesn't reach the other, so the finder refuses
// the inactive pane instead of sorting the wrong folder. The active pane needs no reread, as its
// two actions show.
TEST_F(DolphinFinderTest, WithAViewForEachFolderOnlyTheActivePaneIsSortedAndTheOtherSaysSo) {
    keepAViewForEachFolder();
    const std::string work = makeFolder("home/Work");
    const std::string right = makeFolder("home/Right");
    const std::uint32_t window = addDolphin(work, right);
    const std::string id = std::to_string(window);

    ASSERT_FALSE(run("tell application \"Finder\" to clean up front Finder window by name").error);
    EXPECT_THAT(bus.actions, ElementsAre(id + " sort_by_text", id + " ascending"));

    bus.actions.clear();
    const auto refused = finder->cleanUp(static_cast<int>(window) + DolphinFinder::kRightPane, finder::ArrangeBy::size);
    ASSERT_TRUE(refused);
    EXPECT_THAT(refused->localizedDescription, HasSubstr(right + " in its other pane was left as it was"));
    EXPECT_TRUE(bus.actions.empty());

    // Two panes of one caption can't be told apart by the window's title: neither is taken for active.
    fresh();
    // The right pane is set active, but either folder would give the title Docs, so even the pane
    // that is active gets refused.
    const std::uint32_t twins = addDolphin(makeFolder("home/a/Docs"), makeFolder("home/b/Docs"), true);
    const auto ambiguous = finder->cleanUp(static_cast<int>(twins) + DolphinFinder::kRightPane, finder::ArrangeBy::size);
    ASSERT_TRUE(ambiguous);
    EXPECT_THAT(ambiguous->localizedDescription, HasSubstr("was left as it was"));
    EXPECT_TRUE(bus.actions.empty());
}

// A pane's folder is read from the breadcrumbs and must also be open according to the bus; each
// row breaks one link of that chain. The script still succeeds, as an unreadable window costs a
// notice and not an error.
TEST_F(DolphinFinderTest, AWindowWhoseFolderCantBeReadIsSkippedAndSaidOnce) {
    const std::string work = makeFolder("home/Work");
    const std::string gone = path("home/Gone");
    struct Case {
        const char* name;
        std::function<void(std::uint32_t)> arrange;
        const char* why;
    };
    const std::vector<Case> cases{
        {"no frame: accessibility was off when Dolphin started",
         [&](std::uint32_t id) { accessibility.panes.erase(id); }, "quit Dolphin and start it again"},
        {"breadcrumbs that can't be read",
         [&](std::uint32_t id) { accessibility.panes[id].left = PlatformError::withMessage("its location bar is being edited"); },
         "its location bar is being edited"},
        {"a folder the window denies", [&](std::uint32_t id) { bus.shows[id].clear(); }, "is not open in it"},
        {"a right pane on a folder that is gone",
         [&](std::uint32_t id) { accessibility.panes[id].right = PlatformError::withMessage("the folder it shows, " + gone + ", wasn't found"); },
         "wasn't found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the finder's reference to the bus stays valid until fresh()
        // replaces the finder and drops what it remembered.
        bus = FakeDolphinBus{};
        accessibility.panes.clear();
        windows.stack.resize(1);
        notices.clear();
        fresh();
        // Split with the same folder on both sides, so a row can spoil either pane.
        const std::uint32_t id = addDolphin(work, std::string(work));
        c.arrange(id);

        const auto outcome = run(FinderScripts::windowPathsScript());

        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        // Asks only that the missing path stays out, not that the result is empty: in the last row
        // the left pane can still be read.
        EXPECT_THAT(outcome.result.value_or(""), ::testing::Not(HasSubstr(gone)));
        ASSERT_FALSE(notices.empty());
        EXPECT_THAT(notices.front(), HasSubstr("Skipped "));
        EXPECT_THAT(notices.front(), HasSubstr(c.why));
        EXPECT_TRUE(bus.actions.empty());
    }
}

// Unlike an unreadable window, these failures stop the script, and their cause has to reach
// outcome.error. The first message comes from the bus's refusal, the last from the display.
TEST_F(DolphinFinderTest, FailuresAreClearScriptErrors) {
    const std::string work = makeFolder("home/Work");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string script;
        const char* message;
    };
    const std::vector<Case> cases{
        {"an action Dolphin lacks", [&] { addDolphin(work); bus.unknownAction = "sort_by_creationtime"; },
         "tell application \"Finder\" to clean up front Finder window by creation date",
         "Can't trigger Dolphin's action sort_by_creationtime"},
        {"the desktop of a session without desktop icons", [] {}, FinderScripts::desktopScript("name"),
         "This session has no desktop icons"},
        {"opening without Dolphin", [] {},
         "tell application \"Finder\" to open (POSIX file \"" + work + "\" as alias)", "Dolphin is not running"},
        {"a display that fails", [&] { addDolphin(work); windows.failure = "Can't open the display :9"; },
         FinderScripts::frontWindowScript("name"), "Can't open the display :9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus = FakeDolphinBus{};
        accessibility.panes.clear();
        windows.stack.resize(1);
        windows.failure.reset();
        fresh();
        // Runs after the resets and fresh(), or the failure a row sets up would be cleared again
        // before its script runs.
        c.arrange();
        const auto outcome = run(c.script);
        ASSERT_TRUE(outcome.error);
        EXPECT_THAT(outcome.error->message, HasSubstr(c.message));
    }
}

// The folder goes to a window that is already open: the one added last is in front, and the other
// gets no request.
TEST_F(DolphinFinderTest, OpeningAFolderAsksTheFrontWindow) {
    const std::string music = makeFolder("home/My Music");
    addDolphin(makeFolder("home/Work"));
    const std::uint32_t front = addDolphin(makeFolder("home/Other"));

    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + music + "\" as alias)").error);

    EXPECT_THAT(bus.opened, ElementsAre(std::to_string(front) + " " + fileUri(music)));
    // The check above builds its expected value with fileUri() too, so this one pins that the
    // space is really escaped.
    EXPECT_THAT(fileUri(music), HasSubstr("My%20Music"));
}

}  // namespace
}  // namespace quorvel::dolphin
