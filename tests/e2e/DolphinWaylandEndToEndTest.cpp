// A native Wayland Dolphin (Qt's wayland platform) in a headless sway with
// no X11 at all, each window its own process: the windows Quorvel reads, in
// sway's focus order, and the new order a window shows (read off a
// screenshot). Dolphin is large, so these tests are built only on request
// (QUORVEL_DOLPHIN_E2E).
#include <fstream>
#include <sstream>

#include "DolphinItems.h"
#include "WaylandSession.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

class DolphinWaylandEndToEnd : public WaylandSession {
protected:
    void SetUp() override {
        // Dolphin on Qt's Wayland platform, its widgets on the accessibility bus from its start.
        qtEnvironment_.save({"QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"});
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pollUntil([&] { return swaymsg({"-t", "get_tree"}).find("Fruit \u2014 Dolphin") != std::string::npos; },
                              std::chrono::seconds(60)))
            << readFile(path("dolphin.out"));
        other = makeFolder("Other");
        makeFile("Other/kiwi", std::string(300, 'k'));
        makeFile("Other/lemon", std::string(9000, 'l'));
        keep({"dolphin", "--new-window", other}, "dolphin-other");
        ASSERT_TRUE(pollUntil([&] { return swaymsg({"-t", "get_tree"}).find("Other \u2014 Dolphin") != std::string::npos; },
                              std::chrono::seconds(60)))
            << readFile(path("dolphin-other.out"));
    }
    void TearDown() override {
        WaylandSession::TearDown();
        qtEnvironment_.restore();
    }

    // The first Dolphin, on Fruit: names one way, sizes another (by size: damson banana elder cherry apple).
    FileManager fileManager() const override {
        const std::string fruit = path("Fruit");
        std::string make = "mkdir -p '" + fruit + "' && cd '" + fruit + "'";
        for (const char* file : {"apple:50", "banana:5000", "cherry:500", "damson:20000", "elder:2000"}) {
            const std::string f = file;
            make += " && head -c " + f.substr(f.find(':') + 1) + " /dev/zero > " + f.substr(0, f.find(':'));
        }
        return {"dolphin", {"sh", "-c", make + " && exec dolphin --new-window '" + fruit + "'"},
                "org.freedesktop.FileManager1"};
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "dolphin", "run", file});
    }

    // Gives the window so titled the focus, as the user's click would; true once sway says it has it.
    bool focusWindow(const std::string& title) {
        swaymsg({"[title=\"^" + title + "$\"]", "focus"});
        return pollUntil([&] {
            const std::string tree = swaymsg({"-t", "get_tree"});
            const std::size_t name = tree.find("\"name\": \"" + title + "\"");
            if (name == std::string::npos) return false;
            // The node's "focused" comes before its name, and its children after.
            const std::size_t focused = tree.rfind("\"focused\":", name);
            return focused != std::string::npos && tree.compare(tree.find_first_not_of(' ', focused + 10), 4, "true") == 0;
        });
    }

    // The items the first Dolphin's view shows, in the order it shows them, as the accessibility bus lists them.
    std::string fruitShown() { return dolphinItemsShown(std::to_string(fileManagerPid_)); }

    std::string other;

private:
    SavedEnvironment qtEnvironment_;
};

TEST_F(DolphinWaylandEndToEnd, DolphinsWindowsAreReadFrontToBackWithoutX11) {
    const std::string fruit = path("Fruit");
    ASSERT_TRUE(focusWindow("Other \u2014 Dolphin"));
    Finished paths = runScript(FinderScripts::windowPathsScript());
    ASSERT_EQ(paths.status, 0) << paths.out;
    EXPECT_EQ(scriptAnswer(paths.out), other + "/|||" + fruit + "/") << paths.out;

    ASSERT_TRUE(focusWindow("Fruit \u2014 Dolphin"));
    paths = runScript(FinderScripts::windowPathsScript());
    ASSERT_EQ(paths.status, 0) << paths.out;
    EXPECT_EQ(scriptAnswer(paths.out), fruit + "/|||" + other + "/") << paths.out;
}

TEST_F(DolphinWaylandEndToEnd, AligningAFolderSortsTheDolphinWindowThatShowsIt) {
    const std::string fruit = path("Fruit");
    ASSERT_TRUE(pollUntil([&] { return fruitShown() == "apple banana cherry damson elder\n"; })) << fruitShown();

    const Finished ran = runScript(FinderScripts::openedFolderScript(fruit, "size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(scriptAnswer(ran.out), "OK") << ran.out;
    EXPECT_TRUE(pollUntil([&] { return fruitShown() == "damson banana elder cherry apple\n"; })) << fruitShown();
    // What the user sees, for a look by hand.
    runProgram({"grim", path("after.png")});
}

}  // namespace
}  // namespace quorvel::integration
