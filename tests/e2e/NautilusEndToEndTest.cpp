// The scripts the app generates, run against the real GNOME Files (Nautilus
// 43) of a private X11 session, and quorvel's hot key aligning the active
// GNOME Files window. What the user sees is read back off the screen.

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

// Sets a file's modification time to this many seconds after 2020 began.
void setModified(const std::string& file, long seconds) {
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ::utimes(file.c_str(), times);
}

// A private GNOME session on X11: GNOME Files running as a service, without a window of its own.
class NautilusEndToEnd : public PrivateSession {
protected:
    void SetUp() override {
        startSession("GNOME", {"nautilus", "tesseract"});
        if (IsSkipped() || HasFatalFailure()) return;
        // In a fresh home GNOME Files first waits for a migration from Tracker 2 that never comes:
        // its windows stay on "Loading…" unless this says it is done.
        makeFile(".local/share/nautilus/tracker2-migration-complete");
        // GTK 4 shows its windows on the accessibility bus once accessibility is on.
        gdbus({"-d", "org.a11y.Bus", "-o", "/org/a11y/bus", "-m", "org.freedesktop.DBus.Properties.Set",
               "org.a11y.Status", "IsEnabled", "<true>"});
        keep({"nautilus", "--gapplication-service"}, "nautilus");
        ASSERT_TRUE(pollUntil([&] { return busNameOwned("org.gnome.Nautilus"); }, std::chrono::seconds(60)))
            << readFile(path("nautilus.out"));
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "nautilus", "run", file});
    }

    // Opens a GNOME Files window on the folder through GNOME Files' own
    // application name, as a user's program would; its X id once it shows.
    std::string openWindow(const std::string& folder, int x, int y) {
        const std::string title = folder.substr(folder.find_last_of('/') + 1);
        const std::string before = visibleWindows(title);
        const Finished opened = gdbus({"-d", "org.gnome.Nautilus", "-o", "/org/gnome/Nautilus", "-m",
                                       "org.freedesktop.Application.Open", "['file://" + folder + "']", "{}"});
        // A busy machine can hold a new GNOME Files window back for a good while.
        std::string window;
        const bool shown = pollUntil(
            [&] {
                std::istringstream ids(visibleWindows(title));
                for (std::string id; std::getline(ids, id);) {
                    if (!id.empty() && before.find(id + "\n") == std::string::npos) window = id;
                }
                return !window.empty();
            },
            std::chrono::seconds(60));
        if (!shown) {
            std::string titles;
            std::istringstream ids(runProgram({"xdotool", "search", "--onlyvisible", "--name", "."}).out);
            for (std::string id; std::getline(ids, id);) titles += runProgram({"xdotool", "getwindowname", id}).out;
            ADD_FAILURE() << "no window on " << folder << " (" << opened.out << "); windows: " << titles
                          << readFile(path("nautilus.out"));
            return "";
        }
        runProgram({"xdotool", "windowsize", window, "1000", "330", "windowmove", window, std::to_string(x),
                    std::to_string(y)});
        return window;
    }

    // The fruit in the order the window shows them, read off the screen:
    // rows top to bottom, each left to right. Only the folder's own area is
    // read (right of the side bar, below the header bar), in black and white:
    // the grey file icons then fade out, which otherwise hide the labels
    // under them from the OCR.
    std::vector<std::string> order(const std::string& window) {
        const std::string shot = path("window.png");
        const std::string area = path("area.png");
        if (!screenshot(shot, window)) return {};
        if (runProgram({"convert", shot, "-crop", "+250+55", "+repage", "-resize", "200%", "-threshold", "60%", area})
                .status != 0) {
            return {};
        }
        std::istringstream tsv(runProgram({"tesseract", area, "-", "--psm", "11", "tsv"}).out);
        std::vector<std::tuple<int, int, std::string>> found;  // top, left, fruit
        for (std::string line; std::getline(tsv, line);) {
            std::istringstream fields(line);
            std::vector<std::string> columns;
            for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
            if (columns.size() < 12 || columns[0] != "5") continue;
            for (const char* fruit : {"apple", "banana", "cherry"}) {
                if (columns[11].find(fruit) == 0) found.emplace_back(std::stoi(columns[7]), std::stoi(columns[6]), fruit);
            }
        }
        std::sort(found.begin(), found.end());
        // Labels of one row sit within a few pixels of each other; a new row is an icon's height lower.
        for (std::size_t i = 1; i < found.size(); ++i) {
            if (std::get<0>(found[i]) - std::get<0>(found[i - 1]) < 40) std::get<0>(found[i]) = std::get<0>(found[i - 1]);
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> fruit;
        for (const auto& [top, left, name] : found) {
            if (std::find(fruit.begin(), fruit.end(), name) == fruit.end()) fruit.push_back(name);
        }
        return fruit;
    }
    bool shows(const std::string& window, const std::vector<std::string>& expected) {
        return pollUntil([&] { return order(window) == expected; }, std::chrono::seconds(20));
    }
    std::string pathsLine() {
        // The first line says which Finder was chosen.
        const std::string out = runScript(FinderScripts::windowPathsScript()).out;
        const std::size_t start = out.find('\n') + 1;
        return out.substr(start, out.find('\n', start) - start);
    }
};

TEST_F(NautilusEndToEnd, AWindowShowsEachOrderGnomeFilesKeepsWithoutTakingTheFocusAndRefusesKind) {
    const std::string work = makeFolder("Work");
    // Made one after another, a second apart, so that their creation times differ as GNOME Files reads them.
    const std::string cherry = makeFile("Work/cherry.c", std::string(500, 'c'));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string apple = makeFile("Work/apple.zip", std::string(50, 'a'));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string banana = makeFile("Work/banana.txt", std::string(5000, 'b'));
    setModified(apple, 300);
    setModified(cherry, 200);
    setModified(banana, 100);
    const std::string window = openWindow(work, 0, 0);
    ASSERT_FALSE(window.empty()) << readFile(path("nautilus.out"));
    const std::string other = openWindow(makeFolder("Other"), 200, 420);
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Other"; }));
    ASSERT_TRUE(shows(window, {"apple", "banana", "cherry"})) << testing::PrintToString(order(window));

    struct Step {
        const char* term;
        const char* sortBy;
        std::vector<std::string> shown;
    };
    const Step steps[] = {
        {"size", "size", {"banana", "cherry", "apple"}},
        {"modification date", "date_modified", {"apple", "cherry", "banana"}},
        {"creation date", "date_created", {"banana", "apple", "cherry"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.term);
        const Finished ran = runScript(FinderScripts::openedFolderScript(work, step.term));
        ASSERT_EQ(ran.status, 0) << ran.out;
        EXPECT_EQ(metadata(work, "metadata::nautilus-icon-view-sort-by"), step.sortBy);
        EXPECT_EQ(metadata(work, "metadata::nautilus-icon-view-sort-reversed"), "true");
        EXPECT_TRUE(shows(window, step.shown)) << testing::PrintToString(order(window));
        EXPECT_EQ(activeWindowTitle(), "Other");
    }

    // GNOME Files can't keep a folder sorted by kind: an error, and the window as it was.
    runProgram({"xdotool", "windowactivate", "--sync", window});
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Work"; }));
    const Finished kind = runScript(FinderScripts::frontWindowScript("kind"));
    EXPECT_NE(kind.status, 0) << kind.out;
    EXPECT_NE(kind.out.find("can't keep a folder sorted by kind"), std::string::npos) << kind.out;
    EXPECT_EQ(metadata(work, "metadata::nautilus-icon-view-sort-by"), "date_created");
    EXPECT_EQ(order(window), (std::vector<std::string>{"banana", "apple", "cherry"}));
    EXPECT_NE(metadata(path("Other"), "metadata::nautilus-icon-view-sort-by"), "size");
    // Each window still shows its own folder.
    EXPECT_EQ(pathsLine(), work + "/|||" + path("Other/"));
}

// Breadcrumbs name a folder by its name only: the user's own ~/Work/Documents
// window is itself, never ~/Documents; a folder outside the home folder is
// read from the system's root.
TEST_F(NautilusEndToEnd, TwoFoldersNamedDocumentsAndOneOutsideHomeAreEachTheirOwnWindow) {
    const std::string documents = makeFolder("Documents");
    const std::string work = makeFolder("Work/Documents");
    std::filesystem::create_directories(home() + "/../outside");
    const std::string outside = std::filesystem::canonical(home() + "/../outside").string();
    for (const std::string& folder : {documents, work}) {
        std::ofstream(folder + "/apple") << std::string(100, 'a');
        std::ofstream(folder + "/banana") << std::string(5000, 'b');
        std::ofstream(folder + "/cherry") << "c";
    }
    ASSERT_FALSE(openWindow(outside, 200, 200).empty()) << readFile(path("nautilus.out"));
    ASSERT_FALSE(openWindow(documents, 0, 0).empty());
    const std::string front = openWindow(work, 0, 400);
    ASSERT_FALSE(front.empty());
    ASSERT_TRUE(shows(front, {"apple", "banana", "cherry"})) << testing::PrintToString(order(front));

    EXPECT_EQ(pathsLine(), work + "/|||" + documents + "/|||" + outside + "/");
    const Finished ran = runScript(FinderScripts::frontWindowScript("size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(metadata(work, "metadata::nautilus-icon-view-sort-by"), "size");
    // GNOME Files writes a folder's default order itself once it shows it.
    EXPECT_NE(metadata(documents, "metadata::nautilus-icon-view-sort-by"), "size");
    EXPECT_TRUE(shows(front, {"banana", "apple", "cherry"})) << testing::PrintToString(order(front));
}

TEST_F(NautilusEndToEnd, TheDesktopTermsSayThisSessionHasNoDesktopIcons) {
    const Finished ran = runScript(FinderScripts::desktopScript("name"));
    EXPECT_NE(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("This session has no desktop icons"), std::string::npos) << ran.out;
}

TEST_F(NautilusEndToEnd, QuorvelFindsGnomeFilesAndTheHotKeyAlignsTheActiveWindow) {
    seedPreferences(false);
    const std::string projects = makeFolder("Projects");
    makeFile("Projects/one", "1");
    startQuorvelFinding(
        "Finder: GNOME, GNOME Files' windows; GNOME draws no desktop icons (found GNOME Files on the session bus)");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("registered successfully") != std::string::npos; }))
        << readFile(log());
    ASSERT_FALSE(openWindow(projects, 0, 0).empty());
    ASSERT_TRUE(pollUntil([&] { return activeWindowTitle() == "Projects"; }));

    // Option-Command-G: Alt+Super+G under Xvfb.
    ASSERT_EQ(runProgram({"xdotool", "key", "alt+super+g"}).status, 0);

    EXPECT_TRUE(pollUntil([&] { return metadata(projects, "metadata::nautilus-icon-view-sort-by") == "size"; }))
        << readFile(log());
    EXPECT_EQ(activeWindowTitle(), "Projects");
}

}  // namespace
}  // namespace quorvel::integration
