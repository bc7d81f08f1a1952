// The scripts the app generates, run against the real Caja of a private MATE
// session (its folder windows and the desktop it draws), and quorvel's hot
// key aligning the active Caja window.

#include <sys/time.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ScreenText.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

// Sets a file's modification time to this many seconds after 2020 began.
void setModified(const std::string& file, long seconds) {
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ::utimes(file.c_str(), times);
}

// A private MATE session: Caja without a window of its own, drawing the desktop.
class CajaEndToEnd : public PrivateSession {
protected:
    void SetUp() override {
        startSession("MATE", {"caja"});
        if (IsSkipped() || HasFatalFailure()) return;
        keep({"caja", "--no-default-window", "--force-desktop"}, "caja");
        ASSERT_TRUE(pollUntil([&] {
            return busNameOwned("org.mate.Caja") && busNameOwned("org.freedesktop.FileManager1") &&
                   !windowNamed("desktop_window", "Desktop").empty();
        })) << readFile(path("caja.out"));
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "caja", "run", file});
    }

    // The id of a window of that WM_CLASS instance with that title, or "".
    std::string windowNamed(const std::string& instance, const std::string& title) {
        std::istringstream ids(runProgram({"xdotool", "search", "--classname", "^" + instance + "$"}).out);
        for (std::string id; std::getline(ids, id);) {
            if (runProgram({"xdotool", "getwindowname", id}).out == title + "\n") return id;
        }
        return "";
    }

    // Opens a Caja window on the folder as a user's program would; its id once it shows.
    std::string openCajaWindow(const std::string& folder) {
        gdbus({"-d", "org.freedesktop.FileManager1", "-o", "/org/freedesktop/FileManager1", "-m",
               "org.freedesktop.FileManager1.ShowFolders", "['file://" + folder + "']", ""});
        const std::string name = folder.substr(folder.find_last_of('/') + 1);
        std::string window;
        pollUntil([&] { return !(window = windowNamed("caja", name)).empty(); });
        return window;
    }

    // The desktop's files in the order of their Caja positions, down each column.
    std::vector<std::string> desktopOrder(const std::vector<std::string>& names) {
        std::vector<std::tuple<int, int, std::string>> cells;
        for (const std::string& name : names) {
            std::smatch match;
            const std::string position = metadata(path("Desktop/" + name), "metadata::caja-icon-position");
            if (!std::regex_match(position, match, std::regex(R"((\d+),(\d+))"))) return {};
            cells.emplace_back(std::stoi(match[1]), std::stoi(match[2]), name);
        }
        std::sort(cells.begin(), cells.end());
        std::vector<std::string> order;
        for (const auto& cell : cells) order.push_back(std::get<2>(cell));
        return order;
    }
};

TEST_F(CajaEndToEnd, AligningTheDesktopMovesCajasIconsIntoTheScriptsOrder) {
    // Names one way, modification dates the other: newest first is "d", "c", "b", "a".
    std::vector<std::string> names;
    for (long i = 0; i < 4; ++i) {
        names.push_back(std::string(1, static_cast<char>('a' + i)) + ".txt");
        setModified(makeFile("Desktop/" + names.back(), names.back()), 100 * i);
    }
    // Caja lays out new files by itself first.
    ASSERT_TRUE(pollUntil([&] { return desktopOrder(names).size() == 4; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png")); }));

    const Finished ran = runScript(FinderScripts::desktopScript("modification date"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("Finder: MATE"), std::string::npos) << ran.out;
    EXPECT_EQ(desktopOrder(names), (std::vector<std::string>{"d.txt", "c.txt", "b.txt", "a.txt"}));
    // Caja shows it: the screen changed, and the positions it keeps are still ours.
    ASSERT_TRUE(pollUntil([&] {
        return screenshot(path("after.png")) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    // On Caja's own grid, in no cell that Caja's own icons (Computer, Home, Trash) hold.
    const std::string layout = readFile(path(".config/caja/desktop-metadata"));
    std::set<std::string> own;
    const std::regex position(R"(caja-icon-position=(\d+,\d+))");
    for (std::sregex_iterator it(layout.begin(), layout.end(), position), end; it != end; ++it) own.insert((*it)[1]);
    EXPECT_GE(own.size(), 2u) << layout;
    for (const std::string& name : names) {
        const std::string at = metadata(path("Desktop/" + name), "metadata::caja-icon-position");
        EXPECT_EQ(own.count(at), 0u) << name << " at " << at << " over one of Caja's icons: " << layout;
        const int x = std::stoi(at.substr(0, at.find(',')));
        EXPECT_EQ((x - 64) % 156, 0) << name << " at " << at;
    }
}

TEST_F(CajaEndToEnd, AWindowShowsLargestFirstAndNewestFirst) {
    if (!canReadScreenText()) GTEST_SKIP() << "tesseract is not installed";
    const std::string work = makeFolder("Work");
    // By name apple, banana, cherry; largest first banana, cherry, apple; newest first cherry, apple, banana.
    setModified(makeFile("Work/apple.txt", std::string(50, 'a')), 200);
    setModified(makeFile("Work/banana.txt", std::string(5000, 'b')), 100);
    setModified(makeFile("Work/cherry.txt", std::string(500, 'c')), 300);
    const std::string window = openCajaWindow(work);
    ASSERT_FALSE(window.empty()) << readFile(path("caja.out"));
    runProgram({"xdotool", "windowsize", window, "700", "300", "windowmove", window, "200", "100"});
    const std::vector<std::string> fruit{"apple", "banana", "cherry"};
    const auto order = [&] {
        return screenshot(path("window.png"), window) ? wordsInReadingOrder(path("window.png"), fruit)
                                                      : std::vector<std::string>{};
    };

    ASSERT_EQ(runScript(FinderScripts::openedFolderScript(work, "size")).status, 0);
    EXPECT_TRUE(pollUntil([&] { return order() == std::vector<std::string>{"banana", "cherry", "apple"}; }))
        << testing::PrintToString(order());
    ASSERT_EQ(runScript(FinderScripts::openedFolderScript(work, "modification date")).status, 0);
    EXPECT_TRUE(pollUntil([&] { return order() == std::vector<std::string>{"cherry", "apple", "banana"}; }))
        << testing::PrintToString(order());
}

// Caja's titles hold a folder's name only: the user's own ~/Work/Documents
// window is aligned as itself, never taken for ~/Documents.
TEST_F(CajaEndToEnd, TwoFoldersNamedDocumentsAreEachAlignedInTheirOwnWindow) {
    const std::string documents = makeFolder("Documents");
    const std::string work = makeFolder("Work/Documents");
    for (const std::string& folder : {documents, work}) {
        std::ofstream(folder + "/apple") << std::string(100, 'a');
        std::ofstream(folder + "/banana") << std::string(5000, 'b');
        std::ofstream(folder + "/cherry") << "c";
    }
    ASSERT_FALSE(openCajaWindow(documents).empty()) << readFile(path("caja.out"));
    const std::string before = visibleWindows("Documents");
    keep({"caja", work}, "caja-user");  // the user opens it; Quorvel never heard of it
    const auto workWindow = newWindow("Documents", before);
    ASSERT_TRUE(workWindow);
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), *workWindow); }));

    const Finished ran = runScript(FinderScripts::frontWindowScript("size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::caja-icon-view-sort-by"), "size");
    EXPECT_EQ(metadata(documents, "metadata::caja-icon-view-sort-by"), "");
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), *workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), work + "/|||" + documents + "/\n");
}

TEST_F(CajaEndToEnd, AligningAFolderSortsCajasWindowWithoutTakingTheFocus) {
    const std::string work = makeFolder("Work");
    makeFile("Work/a.bin", std::string(100, 'a'));
    makeFile("Work/b.bin", std::string(5000, 'b'));
    makeFile("Work/c.bin", "c");
    const std::string other = makeFolder("Other");
    const std::string workWindow = openCajaWindow(work);
    ASSERT_FALSE(workWindow.empty()) << readFile(path("caja.out"));
    runProgram({"xdotool", "windowsize", workWindow, "480", "360", "windowmove", workWindow, "0", "0"});
    const std::string otherWindow = openCajaWindow(other);
    ASSERT_FALSE(otherWindow.empty());
    runProgram({"xdotool", "windowsize", otherWindow, "480", "360", "windowmove", otherWindow, "520", "400"});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other"; }));
    ASSERT_TRUE(pollUntil([&] { return screenshot(path("before.png"), workWindow); }));

    const Finished ran = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::caja-icon-view-sort-by"), "size");
    EXPECT_EQ(metadata(work, "metadata::caja-icon-view-sort-reversed"), "true");
    EXPECT_EQ(metadata(work, "metadata::caja-default-view"), "OAFIID:Caja_File_Manager_Icon_View");
    EXPECT_EQ(metadata(other, "metadata::caja-icon-view-sort-by"), "");
    EXPECT_EQ(activeWindowTitle(), "Other");
    // The reloaded window shows the folder re-sorted.
    EXPECT_TRUE(pollUntil([&] {
        return screenshot(path("after.png"), workWindow) && differingPixels(path("before.png"), path("after.png")) > 0;
    }));
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    EXPECT_EQ(paths.out.substr(paths.out.find('\n') + 1), other + "/|||" + work + "/\n");
}

TEST_F(CajaEndToEnd, QuorvelFindsCajaAndTheHotKeyAlignsTheActiveWindow) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    startQuorvelFinding("Finder: MATE, Caja's windows and desktop (found Caja on the session bus)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_FALSE(openCajaWindow(projects).empty());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects"; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return metadata(projects, "metadata::caja-icon-view-sort-by") == "size"; }))
        << readFile(log());
    EXPECT_EQ(activeWindowTitle(), "Projects");
}

}  // namespace
}  // namespace quorvel::integration
