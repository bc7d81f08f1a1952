// The scripts the app generates, run against the real Dolphin of a private
// KDE-named session (Xvfb, a session bus, openbox), and quorvel's hot key
// aligning the active Dolphin window. Dolphin is large, so these tests are
// built only on request (QUORVEL_DOLPHIN_E2E).

#include <fstream>
#include <sstream>

#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

class DolphinEndToEnd : public PrivateSession {
protected:
    void SetUp() override {
        startSession("KDE", {"dolphin"});
        if (IsSkipped() || HasFatalFailure()) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "dolphin", "run", file});
    }

    // Opens a Dolphin window on the folder; its id once its full-path title shows.
    std::string openDolphinWindow(const std::string& folder) {
        keep({"dolphin", "--new-window", folder}, "dolphin-" + std::to_string(pids_.size()));
        // Titles are compared here: xdotool's pattern does not take the title's dash.
        const std::string title = folder + " \u2014 Dolphin";
        std::string window;
        pollUntil([&] {
            std::istringstream ids(runProgram({"xdotool", "search", "--onlyvisible", "--class", "dolphin"}).out);
            for (std::string id; std::getline(ids, id);) {
                std::string name = runProgram({"xdotool", "getwindowname", id}).out;
                if (!name.empty() && name.back() == '\n') name.pop_back();
                if (name == title) window = id;
            }
            return !window.empty();
        });
        return window;
    }

    // The titles of Dolphin's windows, to show what was there instead.
    std::string dolphinTitles() {
        return runProgram({"xdotool", "search", "--class", "dolphin", "getwindowname", "%@"}).out;
    }

    // The order Dolphin keeps, from the view properties it writes: by default
    // one set for every folder.
    std::string sortRole() {
        const std::string text = readFile(viewProperties());
        const std::size_t at = text.find("SortRole=");
        return at == std::string::npos ? "" : text.substr(at + 9, text.find('\n', at) - at - 9);
    }
    std::string viewProperties() const { return path(".local/share/dolphin/view_properties/global/.directory"); }
};

TEST_F(DolphinEndToEnd, AligningAFolderSortsDolphinsWindowLiveWithoutTakingTheFocus) {
    const std::string work = makeFolder("Work");
    makeFile("Work/a.bin", std::string(100, 'a'));
    makeFile("Work/b.bin", std::string(50000, 'b'));
    makeFile("Work/c.bin", "c");
    const std::string other = makeFolder("Other");
    // This user shows full paths in Dolphin's titles, which is how its windows name their folders here;
    // Quorvel leaves that setting to the user.
    makeFile(".config/dolphinrc", "[General]\nShowFullPathInTitlebar=true\n");
    const std::string workWindow = openDolphinWindow(work);
    ASSERT_FALSE(workWindow.empty()) << dolphinTitles();
    runProgram({"xdotool", "windowsize", workWindow, "480", "360", "windowmove", workWindow, "0", "0"});
    const std::string otherWindow = openDolphinWindow(other);
    ASSERT_FALSE(otherWindow.empty()) << dolphinTitles();
    runProgram({"xdotool", "windowsize", otherWindow, "480", "360", "windowmove", otherWindow, "520", "400"});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == other + " \u2014 Dolphin"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), workWindow); }));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("Finder: KDE, Dolphin's windows (--finder dolphin)"), std::string::npos) << ran.out;
    EXPECT_TRUE(pollUntil([&] { return sortRole() == "size"; })) << readFile(viewProperties());
    EXPECT_EQ(activeWindowTitle(), other + " \u2014 Dolphin");
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
}

TEST_F(DolphinEndToEnd, QuorvelFindsDolphinAndTheHotKeyAlignsTheActiveWindow) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    makeFile("Projects/two", std::string(9000, '2'));
    std::ofstream(path(".config/dolphinrc")) << "[General]\nShowFullPathInTitlebar=true\n";
    ASSERT_FALSE(openDolphinWindow(projects).empty()) << dolphinTitles();
    startQuorvelFinding("Finder: KDE, Dolphin's windows (found Dolphin on the session bus)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == projects + " \u2014 Dolphin"; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return sortRole() == "size"; })) << readFile(log());
    EXPECT_EQ(activeWindowTitle(), projects + " \u2014 Dolphin");
}

}  // namespace
}  // namespace quorvel::integration
