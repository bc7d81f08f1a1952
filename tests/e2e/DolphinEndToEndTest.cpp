// The scripts the app generates, run against the real Dolphin of a private
// KDE-named session (Xvfb, a session bus, openbox), and quorvel's hot key
// aligning the active Dolphin window. Dolphin is large, so these tests are
// built only on request (QUORVEL_DOLPHIN_E2E).

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DolphinItems.h"
#include "XfceSession.h"
#include "desktops/session/ReaderProcess.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

class DolphinEndToEnd : public PrivateSession {
protected:
    void SetUp() override {
        startSession("KDE", {"dolphin"});
        if (IsSkipped() || HasFatalFailure()) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Qt programs show their widgets on the accessibility bus only when it was on as they started.
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "dolphin", "run", file});
    }

    // The ids of Dolphin's windows with their titles ("Work — Dolphin"), one a line.
    std::map<std::string, std::string> dolphinWindows() {
        std::map<std::string, std::string> titles;
        std::istringstream ids(runProgram({"xdotool", "search", "--onlyvisible", "--class", "dolphin"}).out);
        for (std::string id; std::getline(ids, id);) {
            std::string name = runProgram({"xdotool", "getwindowname", id}).out;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            titles[id] = name;
        }
        return titles;
    }

    // Starts Dolphin with the arguments; the id of the new window titled with the caption, once it shows.
    std::string openDolphin(std::vector<std::string> arguments, const std::string& caption) {
        const auto before = dolphinWindows();
        arguments.insert(arguments.begin(), {"dolphin", "--new-window"});
        keep(arguments, "dolphin-" + std::to_string(pids_.size()));
        // Titles are compared here: xdotool's pattern does not take the title's dash.
        std::string window;
        pollUntil([&] {
            for (const auto& [id, title] : dolphinWindows()) {
                if (before.count(id) == 0 && title == caption + " \u2014 Dolphin") window = id;
            }
            return !window.empty();
        });
        return window;
    }

    std::string dolphinTitles() {
        std::string all;
        for (const auto& [id, title] : dolphinWindows()) all += id + " " + title + "\n";
        return all;
    }

    // The order Dolphin keeps, from the view properties it writes: by default
    // one set for every folder.
    std::string sortRole() {
        const std::string text = readFile(viewProperties());
        const std::size_t at = text.find("SortRole=");
        return at == std::string::npos ? "" : text.substr(at + 9, text.find('\n', at) - at - 9);
    }
    std::string viewProperties() const { return path(".local/share/dolphin/view_properties/global/.directory"); }

    // The items each pane of the window shows, one line per pane, left to right.
    std::string itemsShown(const std::string& window) {
        std::string pid = runProgram({"xdotool", "getwindowpid", window}).out;
        if (!pid.empty() && pid.back() == '\n') pid.pop_back();
        return dolphinItemsShown(pid);
    }

    // Waits until the scripts list exactly these folders: a window not yet on the accessibility bus is
    // skipped, never guessed.
    ::testing::AssertionResult listedAre(const std::string& paths) {
        std::string last;
        if (pollUntil([&] {
                const Finished listed = runScript(FinderScripts::windowPathsScript());
                last = listed.out;
                return listed.out.substr(listed.out.find('\n') + 1) == paths + "\n";
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the scripts listed, last:\n" << last;
    }
};

TEST_F(DolphinEndToEnd, AligningAFolderSortsDolphinsWindowLiveWithoutTakingTheFocus) {
    const std::string work = makeFolder("Work");
    makeFile("Work/a.bin", std::string(100, 'a'));
    makeFile("Work/b.bin", std::string(50000, 'b'));
    makeFile("Work/c.bin", "c");
    const std::string other = makeFolder("Other");
    const std::string workWindow = openDolphin({work}, "Work");
    ASSERT_FALSE(workWindow.empty()) << dolphinTitles();
    runProgram({"xdotool", "windowsize", workWindow, "480", "360", "windowmove", workWindow, "0", "0"});
    const std::string otherWindow = openDolphin({other}, "Other");
    ASSERT_FALSE(otherWindow.empty()) << dolphinTitles();
    runProgram({"xdotool", "windowsize", otherWindow, "480", "360", "windowmove", otherWindow, "520", "400"});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other \u2014 Dolphin"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), workWindow); }));
    ASSERT_TRUE(listedAre(other + "/|||" + work + "/"));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("Finder: KDE, Dolphin's windows (--finder dolphin)"), std::string::npos) << ran.out;
    EXPECT_TRUE(pollUntil([&] { return sortRole() == "size"; })) << readFile(viewProperties());
    EXPECT_EQ(activeWindowTitle(), "Other \u2014 Dolphin");
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
}

// ~/Documents is a place of Dolphin's, whose breadcrumb shows only "Documents"; ~/Work/Documents shows
// "Home > Work > Documents"; both windows are titled "Documents — Dolphin". A folder with an apostrophe is
// named by Dolphin as "It's", not "It%27s".
TEST_F(DolphinEndToEnd, BreadcrumbsNameEachFolderWholeAnApostropheIncluded) {
    const std::string documents = makeFolder("Documents");
    const std::string workDocuments = makeFolder("Work/Documents");
    const std::string mine = makeFolder("It's mine");
    makeFile("It's mine/small", "s");
    makeFile("It's mine/large", std::string(40000, 'l'));
    ASSERT_FALSE(openDolphin({documents}, "Documents").empty()) << dolphinTitles();
    ASSERT_FALSE(openDolphin({workDocuments}, "Documents").empty()) << dolphinTitles();
    ASSERT_FALSE(openDolphin({mine}, "It's mine").empty()) << dolphinTitles();

    const Finished paths = runScript(FinderScripts::windowPathsScript());
    ASSERT_EQ(paths.status, 0) << paths.out;
    std::set<std::string> listed;
    std::istringstream parts(paths.out.substr(paths.out.find('\n') + 1));
    for (std::string part; std::getline(parts, part, '|');) {
        if (!part.empty()) listed.insert(part.back() == '\n' ? part.substr(0, part.size() - 1) : part);
    }
    EXPECT_EQ(listed, (std::set<std::string>{documents + "/", workDocuments + "/", mine + "/"})) << paths.out;

    const Finished ran = runScript(FinderScripts::openedFolderScript(mine, "size"));
    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_TRUE(pollUntil([&] { return sortRole() == "size"; })) << readFile(viewProperties()) << ran.out;
}

TEST_F(DolphinEndToEnd, TheRightPaneOfASplitViewIsAlignedAndTheLeftStaysActive) {
    const std::string left = makeFolder("Left");
    makeFile("Left/apple", "a");
    const std::string right = makeFolder("Right");
    makeFile("Right/kiwi", "k");
    makeFile("Right/lemon", std::string(20000, 'l'));
    makeFile("Right/mango", std::string(90000, 'm'));
    const std::string window = openDolphin({"--split", left, right}, "Left");
    ASSERT_FALSE(window.empty()) << dolphinTitles();
    runProgram({"xdotool", "windowsize", window, "900", "500", "windowmove", window, "0", "0"});
    // Dolphin starts by name; the left pane is the active one.
    ASSERT_TRUE(pollUntil([&] { return itemsShown(window) == "apple\nkiwi lemon mango\n"; })) << itemsShown(window);
    ASSERT_TRUE(listedAre(left + "/|||" + right + "/"));
    ASSERT_TRUE(screenshot(path("before.png"), window));

    const Finished ran = runScript(FinderScripts::openedFolderScript(right, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    // Largest first, in the right pane, on the screen.
    EXPECT_TRUE(pollUntil([&] { return itemsShown(window) == "apple\nmango lemon kiwi\n"; })) << itemsShown(window);
    EXPECT_TRUE(screenshot(path("after.png"), window));
    EXPECT_GT(differingPixels(path("before.png"), path("after.png")), 0);
    EXPECT_EQ(dolphinWindows()[window], "Left \u2014 Dolphin");  // the left pane is still the active one
}

// quorvel's long-lived reader keeps what it found of a window: one found with one pane is told so again
// without a walk through its widgets, and a view split, closed and split anew is seen each time.
TEST_F(DolphinEndToEnd, ALongLivedReaderSeesASecondPaneComeGoAndComeBack) {
    using namespace std::chrono_literals;
    const std::string fruit = makeFolder("Fruit");
    const std::string window = openDolphin({fruit}, "Fruit");
    ASSERT_FALSE(window.empty()) << dolphinTitles();
    std::string pid = runProgram({"xdotool", "getwindowpid", window}).out;
    if (!pid.empty() && pid.back() == '\n') pid.pop_back();
    const std::string app = QUORVEL_BINARY;
    session::ReaderProcess reader(app.substr(0, app.find_last_of('/')) + "/quorvel-atspi");
    // Each pane's folder, or why there is none, one a line.
    const auto panes = [&] {
        auto listing = reader.ask({"windows", pid}, 10s);
        if (!listing || listing->empty() || listing->front().size() < 7) return std::string("no window");
        const std::vector<std::string>& frame = listing->front();
        std::string shown;
        for (const char* widget : {"breadcrumbs", "rightbreadcrumbs"}) {
            auto folder = reader.ask({"folder", pid, frame[0], frame.back(), widget}, 10s);
            if (!folder) shown += "- " + folder.error().localizedDescription + "\n";
            else shown += folder->empty() || folder->front().empty() ? "?\n" : folder->front().front() + "\n";
        }
        return shown;
    };
    const auto splitOrClose = [&] {
        runProgram({"gdbus", "call", "--session", "-d", "org.kde.dolphin-" + pid, "-o", "/dolphin/Dolphin_1", "-m",
                    "org.kde.KMainWindow.activateAction", "split_view"});
    };
    const std::string one = fruit + "\n- it shows no second pane\n";
    const std::string two = fruit + "\n" + fruit + "\n";
    ASSERT_TRUE(pollUntil([&] { return panes() == one; })) << panes();
    EXPECT_EQ(panes(), one);  // told again from what the reader keeps

    splitOrClose();
    EXPECT_TRUE(pollUntil([&] { return panes() == two; })) << panes();
    splitOrClose();  // Dolphin hides the closed pane's location bar, which still names its folder
    EXPECT_TRUE(pollUntil([&] { return panes() == one; })) << panes();
    splitOrClose();  // and shows it again
    EXPECT_TRUE(pollUntil([&] { return panes() == two; })) << panes();
}

// The user chose "Remember display style for each folder": the aligned folder keeps its order of its own,
// the shared one is left alone, and a folder shown only in the inactive pane says it was not sorted.
TEST_F(DolphinEndToEnd, WithAViewForEachFolderTheAlignedFolderKeepsItsOwnOrder) {
    makeFile(".config/dolphinrc", "[General]\nGlobalViewProps=false\n");
    const std::string left = makeFolder("Left");
    makeFile("Left/apple", "a");
    const std::string right = makeFolder("Right");
    makeFile("Right/kiwi", "k");
    makeFile("Right/mango", std::string(90000, 'm'));
    const std::string window = openDolphin({"--split", left, right}, "Left");
    ASSERT_FALSE(window.empty()) << dolphinTitles();
    ASSERT_TRUE(listedAre(left + "/|||" + right + "/"));

    const Finished ran = runScript(FinderScripts::openedFolderScript(left, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(ran.out.find("shares one view"), std::string::npos) << ran.out;
    EXPECT_TRUE(pollUntil([&] { return readFile(left + "/.directory").find("SortRole=size") != std::string::npos; }))
        << readFile(left + "/.directory");
    EXPECT_EQ(sortRole(), "");  // the shared view is not this user's

    const Finished refused =
        runScript("tell application \"Finder\" to clean up window 2 by size");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.out.find(right + " in its other pane was left as it was"), std::string::npos) << refused.out;
    EXPECT_EQ(itemsShown(window), "apple\nkiwi mango\n");
    EXPECT_EQ(dolphinWindows()[window], "Left \u2014 Dolphin");
}

TEST_F(DolphinEndToEnd, QuorvelFindsDolphinAndTheHotKeyAlignsTheActiveWindow) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    makeFile("Projects/two", std::string(9000, '2'));
    ASSERT_FALSE(openDolphin({projects}, "Projects").empty()) << dolphinTitles();
    startQuorvelFinding("Finder: KDE, Dolphin's windows (found Dolphin on the session bus)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects \u2014 Dolphin"; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return sortRole() == "size"; })) << readFile(log());
    EXPECT_EQ(activeWindowTitle(), "Projects \u2014 Dolphin");
}

TEST_F(DolphinEndToEnd, ADolphinStartedAfterQuorvelIsTakenUp) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    makeFile("Projects/two", std::string(9000, '2'));
    startQuorvelFinding("Finder: the stand-in (no supported desktop is running)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());

    ASSERT_FALSE(openDolphin({projects}, "Projects").empty()) << dolphinTitles();

    ASSERT_TRUE(pollUntil([&] {
        return readFile(log()).find("Finder: KDE, Dolphin's windows (found Dolphin on the session bus after Quorvel "
                                    "started)") != std::string::npos;
    })) << readFile(log());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects \u2014 Dolphin"; }));
    // A Dolphin comes onto the accessibility bus a moment after its window shows: the user's press comes
    // once it is there, as a person's would.
    ASSERT_TRUE(listedAre(projects + "/"));
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);
    EXPECT_TRUE(pollUntil([&] { return sortRole() == "size"; })) << readFile(log());
    EXPECT_EQ(activeWindowTitle(), "Projects \u2014 Dolphin");
}

}  // namespace
}  // namespace quorvel::integration
