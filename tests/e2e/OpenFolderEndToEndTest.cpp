// Align Documents on the real Thunar and Caja: the window already showing the
// folder, kept behind another, comes to the front in the new order and no
// second window opens; without one, the new window comes to the front.

#include <cstdlib>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <vector>

#include "ScreenText.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

const std::vector<std::string> kFruit{"apple", "banana", "cherry"};
// Largest first, as "size" orders them.
const std::vector<std::string> kLargestFirst{"banana", "cherry", "apple"};

// The window ids among xdotool's lines; an X error it printed meanwhile is none.
std::vector<std::string> windowIds(const std::string& text) {
    std::vector<std::string> ids;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) ids.push_back(line);
    }
    return ids;
}

class ThunarOpenFolder : public XfceSession {
protected:
    Finished alignDocuments(const std::string& backend) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << FinderScripts::openFolderScript(path("Documents"), "size");
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", backend, "run", file});
    }
    // A visible window titled so that was not among those listed before; its id.
    std::optional<std::string> newWindowId(const std::string& title, const std::string& before) {
        std::string window;
        const bool shown = pollUntil([&] {
            for (const std::string& id : windowIds(visibleWindows(title))) {
                if (before.find(id + "\n") == std::string::npos) window = id;
            }
            return !window.empty();
        });
        return shown ? std::optional<std::string>(window) : std::nullopt;
    }
    std::optional<std::string> openThunar(const std::string& folder) {
        const std::string title = folder.substr(folder.find_last_of('/') + 1) + " - Thunar";
        const std::string before = visibleWindows(title);
        gdbus({"-d", "org.xfce.FileManager", "-o", "/org/xfce/FileManager", "-m", "org.xfce.FileManager.DisplayFolder",
               "file://" + folder, std::getenv("DISPLAY"), ""});
        return newWindowId(title, before);
    }
    std::string activeWindow() {
        std::string id = runProgram({"xdotool", "getactivewindow"}).out;
        if (!id.empty() && id.back() == '\n') id.pop_back();
        return id;
    }
    // A Documents window, kept behind another window of the same file manager,
    // comes to the front in the new order when Documents is aligned, and no
    // second Documents window opens.
    void documentsBehindAnotherComesForward(const std::function<std::optional<std::string>(const std::string&)>& open,
                                            const std::function<Finished()>& align, const std::string& title,
                                            const std::string& shot) {
        if (!canReadScreenText()) GTEST_SKIP() << "tesseract is not installed";
        makeFile("Documents/apple.txt", std::string(50, 'a'));
        makeFile("Documents/banana.txt", std::string(5000, 'b'));
        makeFile("Documents/cherry.txt", std::string(500, 'c'));
        const auto documents = open(path("Documents"));
        ASSERT_TRUE(documents);
        runProgram({"xdotool", "windowsize", *documents, "700", "300", "windowmove", *documents, "100", "100"});
        const auto other = open(makeFolder("Other"));
        ASSERT_TRUE(other);
        runProgram({"xdotool", "windowsize", *other, "700", "300", "windowmove", *other, "150", "150"});
        ASSERT_TRUE(pollUntil([&] { return activeWindow() == *other; }));

        const Finished ran = align();

        ASSERT_EQ(ran.status, 0) << ran.out;
        EXPECT_EQ(activeWindow(), *documents);
        EXPECT_EQ(windowIds(visibleWindows(title)).size(), 1u);
        EXPECT_TRUE(pollUntil([&] { return order(*documents) == kLargestFirst; }))
            << testing::PrintToString(order(*documents));
        keepScreenshot(shot);
    }
    // Keeps what the user sees for a person to look at, when QUORVEL_E2E_SHOTS names a folder.
    void keepScreenshot(const std::string& name) {
        if (const char* folder = std::getenv("QUORVEL_E2E_SHOTS")) screenshot(std::string(folder) + "/" + name);
    }
    std::vector<std::string> order(const std::string& window) {
        return screenshot(path("window.png"), window) ? wordsInReadingOrder(path("window.png"), kFruit)
                                                      : std::vector<std::string>{};
    }
};

TEST_F(ThunarOpenFolder, TheDocumentsWindowBehindAnotherComesToTheFrontInTheNewOrder) {
    documentsBehindAnotherComesForward([&](const std::string& folder) { return openThunar(folder); },
                                       [&] { return alignDocuments("xfce"); }, "Documents - Thunar",
                                       "thunar-open-folder.png");
}

class CajaOpenFolder : public ThunarOpenFolder {
protected:
    void SetUp() override {
        startSession("MATE", {"caja"});
        if (IsSkipped() || HasFatalFailure()) return;
        keep({"caja", "--no-default-window", "--force-desktop"}, "caja");
        ASSERT_TRUE(pollUntil([&] {
            return busNameOwned("org.mate.Caja") && busNameOwned("org.freedesktop.FileManager1");
        })) << readFile(path("caja.out"));
    }
    // Opens a Caja window on the folder as a user's program would; its id once it shows.
    std::optional<std::string> openCajaWindow(const std::string& folder) {
        const std::string name = folder.substr(folder.find_last_of('/') + 1);
        const std::string before = visibleWindows(name);
        gdbus({"-d", "org.freedesktop.FileManager1", "-o", "/org/freedesktop/FileManager1", "-m",
               "org.freedesktop.FileManager1.ShowFolders", "['file://" + folder + "']", ""});
        return newWindowId(name, before);
    }
};

TEST_F(CajaOpenFolder, TheDocumentsWindowBehindAnotherComesToTheFrontInTheNewOrder) {
    documentsBehindAnotherComesForward([&](const std::string& folder) { return openCajaWindow(folder); },
                                       [&] { return alignDocuments("caja"); }, "Documents", "caja-open-folder.png");
}

// The focus stays on another window while Caja draws the new one, as MATE's
// window manager does: the new Documents window is brought to the front.
TEST_F(CajaOpenFolder, ANewDocumentsWindowComesToTheFrontInTheNewOrder) {
    if (!canReadScreenText()) GTEST_SKIP() << "tesseract is not installed";
    makeFile("Documents/apple.txt", std::string(50, 'a'));
    makeFile("Documents/banana.txt", std::string(5000, 'b'));
    makeFile("Documents/cherry.txt", std::string(500, 'c'));
    const auto other = openCajaWindow(makeFolder("Other"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(pollUntil([&] { return activeWindow() == *other; }));

    const Finished ran = alignDocuments("caja");

    ASSERT_EQ(ran.status, 0) << ran.out;
    const std::vector<std::string> shown = windowIds(visibleWindows("Documents"));
    ASSERT_EQ(shown.size(), 1u) << ran.out;
    const std::string documents = shown.front();
    EXPECT_EQ(activeWindow(), documents);
    EXPECT_TRUE(pollUntil([&] { return order(documents) == kLargestFirst; }))
        << testing::PrintToString(order(documents));
    keepScreenshot("caja-new-window.png");
}

}  // namespace
}  // namespace quorvel::integration
