// The scripts the app generates, run against the real Thunar and xfdesktop
// of a private Xfce session, and quorvel aligning a folder the user opened.

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

// Sets a file's modification time to this many seconds after 2020 began.
void setModified(const std::string& file, long seconds) {
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ::utimes(file.c_str(), times);
}

// The desktop's file icons in xfdesktop's filling order (down each column).
std::vector<std::string> desktopOrder(const std::string& text, const std::string& desktop) {
    std::vector<std::tuple<int, int, std::string>> cells;
    const std::regex group(R"(\[([^\]]+)\]\nrow=(\d+)\ncol=(\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), group); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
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
    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "xfce", "run", file});
    }

    void startQuorvel() { startQuorvelFinding("Finder: Xfce"); }
};

TEST_F(XfceEndToEnd, AligningTheDesktopPutsXfdesktopsIconsInTheScriptsOrder) {
    // Names one way, modification dates the other: newest first is "d", "c", "b", "a".
    for (long i = 0; i < 4; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i)) + ".txt";
        setModified(makeFile("Desktop/" + name, name), 100 * i);
    }
    const std::string desktop = path("Desktop");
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
    ASSERT_TRUE(pollUntil([&] { return gdbus({"-d", "org.xfce.xfdesktop", "-o", "/org/xfce/xfdesktop", "-m",
                                              "org.freedesktop.DBus.Peer.Ping"})
                                           .status != 0; }));
    EXPECT_EQ(desktopOrder(readFile(iconFile()), desktop), (std::vector<std::string>{"d.txt", "c.txt", "b.txt", "a.txt"}));
}

TEST_F(XfceEndToEnd, AligningAFolderSortsThunarsWindowAndGivesFocusBack) {
    const std::string work = makeFolder("Work");
    makeFile("Work/a.bin", std::string(100, 'a'));
    makeFile("Work/b.bin", std::string(5000, 'b'));
    makeFile("Work/c.bin", "c");
    const std::string other = makeFolder("Other");
    // Thunar's own setting was off: the backend turns full-path titles on.
    ASSERT_EQ(runScript(FinderScripts::windowPathsScript()).status, 0);
    const auto workWindow = openThunarWindow(work);
    ASSERT_TRUE(workWindow) << readFile(path("thunar.out"));
    runProgram({"xdotool", "windowsize", *workWindow, "480", "360", "windowmove", *workWindow, "0", "0"});
    const auto otherWindow = openThunarWindow(other);
    ASSERT_TRUE(otherWindow);
    runProgram({"xdotool", "windowsize", *otherWindow, "480", "360", "windowmove", *otherWindow, "520", "400"});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == other + " - Thunar"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), *workWindow); }));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::thunar-sort-column"), "THUNAR_COLUMN_SIZE");
    EXPECT_EQ(metadata(work, "metadata::thunar-sort-order"), "GTK_SORT_DESCENDING");
    EXPECT_EQ(metadata(work, "metadata::thunar-view-type"), "ThunarIconView");
    EXPECT_EQ(metadata(other, "metadata::thunar-sort-column"), "");
    EXPECT_EQ(activeWindowTitle(), other + " - Thunar");
    // The window shows the folder again, re-sorted.
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), *workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
}

TEST_F(XfceEndToEnd, QuorvelAlignsAFolderTheUserOpens) {
    seedPreferences(true);
    const std::string downloads = makeFolder("Downloads");
    makeFile("Downloads/small", "1");
    makeFile("Downloads/large", std::string(9000, 'x'));
    startQuorvel();

    ASSERT_TRUE(openThunarWindow(downloads));

    EXPECT_TRUE(pollUntil([&] { return metadata(downloads, "metadata::thunar-sort-column") == "THUNAR_COLUMN_SIZE"; },
                          std::chrono::seconds(20)))
        << readFile(log());
}

TEST_F(XfceEndToEnd, TheHotKeyAlignsTheActiveThunarWindow) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    // Quorvel turns Thunar's full-path titles on at launch; windows opened since show them.
    startQuorvel();
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_TRUE(openThunarWindow(projects));
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == projects + " - Thunar"; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return metadata(projects, "metadata::thunar-sort-column") == "THUNAR_COLUMN_SIZE"; }))
        << readFile(log());
    // It went up to the parent and came back.
    EXPECT_TRUE(pollUntil([&] { return activeWindowTitle() == projects + " - Thunar"; })) << activeWindowTitle();
    EXPECT_TRUE(pollUntil([&] { return readFile(log()).find("Global hotkey") != std::string::npos; }));
}

}  // namespace
}  // namespace quorvel::integration
