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

TEST_F(NemoEndToEnd, AligningAFolderSortsNemosWindowWithoutTakingTheFocus) {
    const std::string work = makeFolder("Work");
    makeFile("Work/a.bin", std::string(100, 'a'));
    makeFile("Work/b.bin", std::string(5000, 'b'));
    makeFile("Work/c.bin", "c");
    const std::string other = makeFolder("Other");
    const std::string workWindow = openNemoWindow(work);
    ASSERT_FALSE(workWindow.empty()) << readFile(path("nemo-3.out"));
    runProgram({"xdotool", "windowsize", workWindow, "480", "360", "windowmove", workWindow, "0", "0"});
    const std::string otherWindow = openNemoWindow(other);
    ASSERT_FALSE(otherWindow.empty());
    runProgram({"xdotool", "windowsize", otherWindow, "480", "360", "windowmove", otherWindow, "520", "400"});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), workWindow); }));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::nemo-icon-view-sort-by"), "size");
    EXPECT_EQ(metadata(work, "metadata::nemo-icon-view-sort-reversed"), "true");
    EXPECT_EQ(metadata(work, "metadata::nemo-default-view"), "OAFIID:Nemo_File_Manager_Icon_View");
    EXPECT_EQ(activeWindowTitle(), "Other");
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
    // The user's own title setting is left as it was.
    EXPECT_EQ(runProgram({"gsettings", "get", "org.nemo.preferences", "show-full-path-titles"}).out, "false\n");
}

// The user still holds Alt and Super when the alignment runs: nothing is
// typed, so nothing is lost to the held modifiers, and the window shows its
// new order before they are let go.
TEST_F(NemoEndToEnd, TheHotKeyAlignsTheActiveWindowWhileItsModifiersAreStillHeld) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/apple", std::string(100, 'a'));
    makeFile("Projects/banana", std::string(5000, 'b'));
    makeFile("Projects/cherry", "c");
    startQuorvelFinding("Finder: Cinnamon, Nemo's windows and nemo-desktop's desktop (found Nemo on the session bus)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    const std::string window = openNemoWindow(projects);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), window); }));

    // Option-Command-G: Alt+Super+G under Xvfb, Alt and Super held down throughout.
    ASSERT_EQ(runProgram({"xdotool", "keydown", "alt", "keydown", "super", "key", "g"}).status, 0);
    const bool sorted =
        pollUntil([&] { return metadata(projects, "metadata::nemo-icon-view-sort-by") == "size"; });
    const bool shown = sorted && pollUntil([&] {
        return screenshot(path("after.png"), window) && differingPixels(path("before.png"), path("after.png")) > 0;
    });
    runProgram({"xdotool", "keyup", "super", "keyup", "alt"});

    EXPECT_TRUE(sorted) << readFile(log());
    EXPECT_TRUE(shown);
    EXPECT_EQ(activeWindowTitle(), "Projects");
}

}  // namespace
}  // namespace quorvel::integration
