// The scripts the app generates, run against the real Nemo and nemo-desktop
// of a private Cinnamon session, and quorvel's hot key aligning the active
// Nemo window.

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

class NemoEndToEnd : public PrivateSession {
protected:
    void SetUp() override {
        startSession("X-Cinnamon", {"nemo", "nemo-desktop", "gsettings"});
        if (IsSkipped() || HasFatalFailure()) return;
        // As root Nemo runs only when told to; the user's title setting as a first run leaves it.
        ASSERT_EQ(runProgram({"gsettings", "set", "org.nemo.preferences", "treat-root-as-normal", "true"}).status, 0);
        ASSERT_EQ(runProgram({"gsettings", "set", "org.nemo.preferences", "show-full-path-titles", "false"}).status, 0);
        keep({"nemo-desktop"}, "nemo-desktop");
        ASSERT_TRUE(pollUntil([&] { return busNameOwned("org.NemoDesktop"); })) << readFile(path("nemo-desktop.out"));
    }

    void TearDown() override {
        // The nemo-desktop that a restart started is not our child: end it by its id.
        const std::string reply = gdbus({"-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                                         "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.NemoDesktop"})
                                      .out;
        std::smatch match;
        if (std::regex_search(reply, match, std::regex(R"(\(uint32 (\d+),\))"))) {
            const pid_t pid = static_cast<pid_t>(std::stol(match[1]));
            if (std::find(pids_.begin(), pids_.end(), pid) == pids_.end()) ::kill(pid, SIGTERM);
        }
        PrivateSession::TearDown();
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "nemo", "run", file});
    }

    // Opens a Nemo window on the folder; its id once its full-path title shows.
    std::string openNemoWindow(const std::string& folder) {
        keep({"nemo", "--no-desktop", folder}, "nemo-" + std::to_string(pids_.size()));
        const std::string title = folder.substr(folder.find_last_of('/') + 1) + " - " + folder;
        std::string window;
        pollUntil([&] {
            const Finished found = runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
            if (found.status != 0 || found.out.empty()) return false;
            window = found.out.substr(0, found.out.find('\n'));
            return true;
        });
        return window;
    }
};

TEST_F(NemoEndToEnd, AligningTheDesktopRestartsNemoDesktopWithTheNewOrder) {
    makeFile("Desktop/a.txt", std::string(500, 'a'));
    makeFile("Desktop/b.txt", std::string(5000, 'b'));
    makeFile("Desktop/c.txt", std::string(50, 'c'));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png")); }));

    const Finished ran = runScript(FinderScripts::desktopScript("size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("Finder: Cinnamon"), std::string::npos) << ran.out;
    const std::string layout = readFile(path(".config/nemo/desktop-metadata"));
    EXPECT_NE(layout.find("[desktop-monitor-0]\nnemo-icon-view-sort-by=size\nnemo-icon-view-sort-reversed=true\n"),
              std::string::npos)
        << layout;
    EXPECT_TRUE(busNameOwned("org.NemoDesktop"));
    // The new nemo-desktop laid its icons out by size.
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png")) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
}

TEST_F(NemoEndToEnd, AligningAFolderSortsNemosWindowAndGivesFocusBack) {
    const std::string work = makeFolder("Work");
    makeFile("Work/a.bin", std::string(100, 'a'));
    makeFile("Work/b.bin", std::string(5000, 'b'));
    makeFile("Work/c.bin", "c");
    const std::string other = makeFolder("Other");
    // Nemo's own setting was off: the backend turns full-path titles on.
    ASSERT_EQ(runScript(FinderScripts::windowPathsScript()).status, 0);
    const std::string workWindow = openNemoWindow(work);
    ASSERT_FALSE(workWindow.empty()) << readFile(path("nemo-3.out"));
    runProgram({"xdotool", "windowsize", workWindow, "480", "360", "windowmove", workWindow, "0", "0"});
    const std::string otherWindow = openNemoWindow(other);
    ASSERT_FALSE(otherWindow.empty());
    runProgram({"xdotool", "windowsize", otherWindow, "480", "360", "windowmove", otherWindow, "520", "400"});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other - " + other; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), workWindow); }));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::nemo-icon-view-sort-by"), "size");
    EXPECT_EQ(metadata(work, "metadata::nemo-icon-view-sort-reversed"), "true");
    EXPECT_EQ(metadata(work, "metadata::nemo-default-view"), "OAFIID:Nemo_File_Manager_Icon_View");
    EXPECT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other - " + other; })) << activeWindowTitle();
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
}

TEST_F(NemoEndToEnd, QuorvelFindsNemoAndTheHotKeyAlignsTheActiveWindow) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    startQuorvelFinding("Finder: Cinnamon, Nemo's windows and nemo-desktop's desktop (found Nemo on the session bus)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_FALSE(openNemoWindow(projects).empty());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects - " + projects; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return metadata(projects, "metadata::nemo-icon-view-sort-by") == "size"; }))
        << readFile(log());
    EXPECT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects - " + projects; })) << activeWindowTitle();
}

}  // namespace
}  // namespace quorvel::integration
