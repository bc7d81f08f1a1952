// The scripts the app generates, run against the real Nemo and nemo-desktop
// of a private Cinnamon session, and quorvel's hot key aligning the active
// Nemo window.

#include "NemoSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

using NemoEndToEnd = NemoSession;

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
