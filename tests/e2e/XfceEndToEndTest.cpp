// The scripts the app generates, run against the real Thunar and xfdesktop
// of a private Xfce session, and quorvel aligning a folder the user opened.

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <future>
#include <thread>
#include <algorithm>

#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

// Sets a file's modification time to this many seconds after 2020 began.
void setModified(const std::string& file, long seconds) {
    // The first entry is the access time, the second the modification time. With 300 seconds both
    // become 1577837100.
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ::utimes(file.c_str(), times);
}

// The desktop's file icons in xfdesktop's filling order (down each column).
std::vector<std::string> desktopOrder(const std::string& text, const std::string& desktop) {
    // Column stands before row in the tuple, so plain sorting goes down each column: column 0, row
    // 1 comes before column 1, row 0.
    std::vector<std::tuple<int, int, std::string>> cells;
    // The row must follow the heading directly and the column the row; a group laid out otherwise
    // is not matched. The captures come as name, row, column, hence the swapped indexes below.
    const std::regex group(R"(\[([^\]]+)\]\nrow=(\d+)\ncol=(\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), group); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        // Icons that are not files in the desktop folder are left out, so they do not count
        // towards the expected names.
        if (name.rfind(desktop + "/", 0) != 0) continue;
        cells.emplace_back(std::stoi((*it)[3]), std::stoi((*it)[2]), name.substr(desktop.size() + 1));
    }
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> names;
    for (const auto& cell : cells) names.push_back(std::get<2>(cell));
    return names;
}

class XfceEndToEnd : public XfceSession {
protected:
    // Each call overwrites script.applescript, so scripts must run one after another. The Xfce
    // finder is named outright here, whereas startQuorvel leaves the choice to the program.
    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "xfce", "run", file});
    }

    // Quorvel is started with "--finder auto", so waiting for this log line also checks that it
    // recognised the desktop.
    void startQuorvel() { startQuorvelFinding("Finder: Xfce"); }
};

// The order is checked twice: in the icon file right after the script, and again once xfdesktop
// has quit. The second check would catch a running xfdesktop that still held the old positions and
// saved them over the new ones.
TEST_F(XfceEndToEnd, AligningTheDesktopPutsXfdesktopsIconsInTheScriptsOrder) {
    // Names one way, modification dates the other: newest first is "d", "c", "b", "a".
    for (long i = 0; i < 4; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i)) + ".txt";
        setModified(makeFile("Desktop/" + name, name), 100 * i);
    }
    const std::string desktop = path("Desktop");
    // All four icons must be on record first, or the picture and the script could come too early
    // for some of them.
    ASSERT_TRUE(pollUntil([&] { return desktopOrder(readFile(iconFile()), desktop).size() == 4; }))
        << readFile(iconFile());
    ASSERT_TRUE(screenshot(path("before.png")));

    const Finished ran = runScript(FinderScripts::desktopScript("modification date"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("Finder: Xfce"), std::string::npos) << ran.out;
    EXPECT_EQ(desktopOrder(readFile(iconFile()), desktop), (std::vector<std::string>{"d.txt", "c.txt", "b.txt", "a.txt"}));
    // xfdesktop shows it: the screen changed, and what xfdesktop saves when it quits is that order.
    ASSERT_TRUE(pollUntil([&] {
        return screenshot(path("after.png")) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    ASSERT_EQ(runProgram({"xfdesktop", "--quit"}).status, 0);
    // A ping that fails means xfdesktop has left the bus; the icon file is read only after that.
    ASSERT_TRUE(pollUntil([&] { return gdbus({"-d", "org.xfce.xfdesktop", "-o", "/org/xfce/xfdesktop", "-m",
                                              "org.freedesktop.DBus.Peer.Ping"})
                                           .status != 0; }));
    EXPECT_EQ(desktopOrder(readFile(iconFile()), desktop), (std::vector<std::string>{"d.txt", "c.txt", "b.txt", "a.txt"}));
}

// Letters typed at the focused window meanwhile all reach it, and the focus
// never moves: nothing is typed into Thunar and no window is raised.
TEST_F(XfceEndToEnd, AligningEverythingBehindAFocusedWindowTakesNeitherItsFocusNorItsKeys) {
    const std::string work = makeFolder("Work");
    makeFile("Work/apple", std::string(100, 'a'));
    makeFile("Work/banana", std::string(5000, 'b'));
    makeFile("Work/cherry", "c");
    // This folder and Work/Documents both get the title "Documents - Thunar". openThunarWindow
    // tells the second window from the first by the ids it listed beforehand.
    const std::string documents = makeFolder("Documents");
    const std::string workDocuments = makeFolder("Work/Documents");
    for (const std::string& folder : {work, documents, workDocuments}) ASSERT_TRUE(openThunarWindow(folder));
    // The user's own window, in front, with the focus: xev reports every key and focus change it gets.
    keep({"xev", "-name", "typing-here", "-event", "keyboard", "-event", "focus"}, "xev");
    std::string typing;
    ASSERT_TRUE(pollUntil([&] {
        typing = visibleWindows("typing-here");
        return !typing.empty();
    }));
    // visibleWindows gives one id per line; xdotool needs a single one.
    typing = typing.substr(0, typing.find('\n'));
    runProgram({"xdotool", "windowactivate", "--sync", typing});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "typing-here"; }));
    // Activating the window has already made xev report a focus change. Cutting this much off the
    // later output leaves only what happened during the aligning.
    const std::string before = readFile(path("xev.out"));

    // Twenty separate xdotool runs of one key each spread the typing over the time the script
    // works.
    std::thread user([&] {
        for (int i = 0; i < 20; ++i) runProgram({"xdotool", "type", "--delay", "10", "x"});
    });
    std::vector<std::string> activeWhileAligning;
    // Only this task writes the vector, and it is read only after sample.wait(), so it needs no
    // lock.
    const auto sample = std::async(std::launch::async, [&] {
        for (int i = 0; i < 30; ++i) activeWhileAligning.push_back(activeWindowTitle());
    });
    const Finished ran = runScript(FinderScripts::everythingScript("size"));
    // Both must end before the first ASSERT below: a failed one returns from the test, and
    // destroying a thread not yet joined ends the whole program.
    sample.wait();
    user.join();

    ASSERT_EQ(ran.status, 0) << ran.out;
    for (const std::string& folder : {work, documents, workDocuments}) {
        EXPECT_EQ(metadata(folder, "metadata::thunar-sort-column"), "THUNAR_COLUMN_SIZE") << folder;
    }
    // All 30 samples must carry this title; an empty answer from xdotool counts as lost focus too.
    EXPECT_EQ(std::count(activeWhileAligning.begin(), activeWhileAligning.end(), "typing-here"),
              static_cast<long>(activeWhileAligning.size()));
    std::string during;
    // xev's output may lag behind the keys, so the count is polled. It must be exactly 20: a lost
    // key keeps it lower, an extra one takes it past, and either way the poll fails.
    ASSERT_TRUE(pollUntil([&] {
        during = readFile(path("xev.out")).substr(before.size());
        std::size_t presses = 0;
        for (auto at = during.find("KeyPress event"); at != std::string::npos; at = during.find("KeyPress event", at + 1)) {
            ++presses;
        }
        return presses == 20;
    })) << during;
    // Looks at the text the last probe read, which holds all twenty presses.
    EXPECT_EQ(during.find("FocusOut"), std::string::npos) << during;
    // The user's own Thunar setting is left as it was.
    EXPECT_NE(runProgram({"xfconf-query", "-c", "thunar", "-p", "/misc-full-path-in-window-title"}).out.find("false"),
              std::string::npos);
}

TEST_F(XfceEndToEnd, AligningAFolderShowsItsNewOrderInItsWindowAndNowhereElse) {
    const std::string work = makeFolder("Work");
    makeFile("Work/apple", std::string(100, 'a'));
    makeFile("Work/banana", std::string(5000, 'b'));
    makeFile("Work/cherry", "c");
    const std::string other = makeFolder("Other");
    const auto workWindow = openThunarWindow(work);
    ASSERT_TRUE(workWindow) << readFile(path("thunar.out"));
    // Work covers 480x360 from the top left corner and Other starts at 520,400, so the front
    // window does not hide the one photographed. Other ends at 1000,760, inside the 1024x768
    // screen.
    runProgram({"xdotool", "windowsize", *workWindow, "480", "360", "windowmove", *workWindow, "0", "0"});
    const auto otherWindow = openThunarWindow(other);
    ASSERT_TRUE(otherWindow);
    runProgram({"xdotool", "windowsize", *otherWindow, "480", "360", "windowmove", *otherWindow, "520", "400"});
    // Other must be in front before the script runs, or finding it there afterwards would prove
    // nothing.
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other - Thunar"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), *workWindow); }));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::thunar-sort-column"), "THUNAR_COLUMN_SIZE");
    EXPECT_EQ(metadata(work, "metadata::thunar-sort-order"), "GTK_SORT_DESCENDING");
    EXPECT_EQ(metadata(work, "metadata::thunar-view-type"), "ThunarIconView");
    // metadata answers "" for a key that is not set, so this shows that the other folder was left
    // alone.
    EXPECT_EQ(metadata(other, "metadata::thunar-sort-column"), "");
    EXPECT_EQ(activeWindowTitle(), "Other - Thunar");
    // The window shows the folder re-sorted, largest first: what the screen shows, read back.
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), *workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    // Without the OCR tools this block is skipped and the changed pixels above are the only
    // evidence from the screen.
    if (const auto seen = textOnScreen(path("after.png"))) {
        const auto at = [&](const char* name) { return seen->find(name); };
        EXPECT_LT(at("banana"), at("apple")) << *seen;
        EXPECT_LT(at("apple"), at("cherry")) << *seen;
        // A word not found has the largest possible position. That fails the checks above for
        // banana and apple, but a missing cherry would pass them, hence this one.
        EXPECT_NE(at("cherry"), std::string::npos) << *seen;
    }
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    // Drops the first line of output, then expects the front window's folder first, each path
    // ending in "/" and "|||" between them.
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
}

TEST_F(XfceEndToEnd, QuorvelAlignsAFolderTheUserOpens) {
    // Turns on aligning of opened folders, and must come before Quorvel starts.
    seedPreferences(true);
    const std::string downloads = makeFolder("Downloads");
    makeFile("Downloads/small", "1");
    makeFile("Downloads/large", std::string(9000, 'x'));
    startQuorvel();
    // A window already there when the monitor starts is not one the user opens.
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("Folder open monitor started") != std::string::npos; }))
        << readFile(log());

    ASSERT_TRUE(openThunarWindow(downloads));

    EXPECT_TRUE(pollUntil([&] { return metadata(downloads, "metadata::thunar-sort-column") == "THUNAR_COLUMN_SIZE"; },
                          std::chrono::seconds(20)))
        << readFile(log());
}

TEST_F(XfceEndToEnd, TheHotKeyAlignsTheActiveThunarWindow) {
    // Aligning on open is off, so the sort column found below can only come from the hot key.
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    startQuorvel();
    // A key pressed before the hot key is registered would go unnoticed by Quorvel.
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_TRUE(openThunarWindow(projects));
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects - Thunar"; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return metadata(projects, "metadata::thunar-sort-column") == "THUNAR_COLUMN_SIZE"; }))
        << readFile(log());
    // The window stayed on its folder, in front, and was never left.
    EXPECT_EQ(activeWindowTitle(), "Projects - Thunar");
    // Shows in the log as well that the hot key was what Quorvel reacted to.
    EXPECT_TRUE(pollUntil([&] { return readFile(log()).find("Global hotkey") != std::string::npos; }));
}

}  // namespace
}  // namespace quorvel::integration
