// Plasma's desktop (KDE) behind Dolphin's Finder: the scripts the app
// generates sort the folder view that plasmashell draws, read back off the
// screen; without plasmashell the session has no desktop icons.

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScreenText.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

constexpr const char* kActivityManager = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd";

// Sets a file's modification time to this many seconds after 2020 began.
void setModified(const std::string& file, long seconds) {
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ::utimes(file.c_str(), times);
}

// A private KDE session: openbox, the activity manager plasmashell needs,
// and plasmashell drawing ~/Desktop with apple, banana and cherry on it.
class PlasmaEndToEnd : public PrivateSession {
protected:
    void SetUp() override {
        startSession("KDE", {"plasmashell", "tesseract"});
        if (IsSkipped() || HasFatalFailure()) return;
        if (!std::filesystem::exists(kActivityManager)) GTEST_SKIP() << kActivityManager << " is not installed";
        // By name apple, banana, cherry; largest first banana, cherry, apple; newest first cherry, apple, banana.
        setModified(makeFile("Desktop/apple.txt", std::string(50, 'a')), 200);
        setModified(makeFile("Desktop/banana.txt", std::string(5000, 'b')), 100);
        setModified(makeFile("Desktop/cherry.txt", std::string(500, 'c')), 300);
        keep({kActivityManager}, "activities");
        plasmashell_ = keep({"plasmashell"}, "plasmashell");
        ASSERT_TRUE(pollUntil([&] { return busNameOwned("org.kde.plasmashell"); }, std::chrono::seconds(60)))
            << readFile(path("plasmashell.out"));
        ASSERT_TRUE(pollUntil([&] { return desktopOrder().size() == 3; }, std::chrono::seconds(60)))
            << readFile(path("plasmashell.out"));
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "dolphin", "run", file});
    }

    // The desktop's icons as the user reads them, in the top-left area where the folder view lays them out.
    std::vector<std::string> desktopOrder() {
        if (!screenshot(path("desktop.png"))) return {};
        return wordsInReadingOrder(path("desktop.png"), {"apple", "banana", "cherry"}, "1024x200+0+0");
    }
    bool showsOrder(const std::vector<std::string>& order) {
        return pollUntil([&] { return desktopOrder() == order; });
    }
    // Keeps what the user sees for a person to look at, when QUORVEL_E2E_SHOTS names a folder.
    void keepScreenshot(const std::string& name) {
        if (const char* folder = std::getenv("QUORVEL_E2E_SHOTS")) screenshot(std::string(folder) + "/" + name);
    }

    pid_t plasmashell_ = 0;
};

TEST_F(PlasmaEndToEnd, AligningTheDesktopSortsPlasmasIconsLiveByEachCriterion) {
    ASSERT_EQ(desktopOrder(), (std::vector<std::string>{"apple", "banana", "cherry"}));

    const Finished bySize = runScript(FinderScripts::desktopScript("size"));
    ASSERT_EQ(bySize.status, 0) << bySize.out;
    EXPECT_TRUE(showsOrder({"banana", "cherry", "apple"})) << testing::PrintToString(desktopOrder());
    keepScreenshot("plasma-by-size.png");

    ASSERT_EQ(runScript(FinderScripts::desktopScript("modification date")).status, 0);
    EXPECT_TRUE(showsOrder({"cherry", "apple", "banana"})) << testing::PrintToString(desktopOrder());

    // The everything script arranges the desktop too, before any window.
    const Finished everything = runScript(FinderScripts::everythingScript("name"));
    ASSERT_EQ(everything.status, 0) << everything.out;
    EXPECT_TRUE(showsOrder({"apple", "banana", "cherry"})) << testing::PrintToString(desktopOrder());
    ASSERT_EQ(runScript(FinderScripts::desktopScript("size")).status, 0);
    EXPECT_TRUE(showsOrder({"banana", "cherry", "apple"})) << testing::PrintToString(desktopOrder());
    keepScreenshot("plasma-sorted-again.png");
}

TEST_F(PlasmaEndToEnd, WithoutPlasmashellTheDesktopHasNoIconsAndEverythingStillSucceeds) {
    stopProgram(plasmashell_);
    pids_.erase(std::find(pids_.begin(), pids_.end(), plasmashell_));
    ASSERT_TRUE(pollUntil([&] { return !busNameOwned("org.kde.plasmashell"); }));

    const Finished desktop = runScript(FinderScripts::desktopScript("size"));
    EXPECT_NE(desktop.status, 0);
    EXPECT_NE(desktop.out.find("This session has no desktop icons (plasmashell is not running), so there is no "
                               "desktop to align."),
              std::string::npos)
        << desktop.out;

    const Finished everything = runScript(FinderScripts::everythingScript("size"));
    EXPECT_EQ(everything.status, 0) << everything.out;
    EXPECT_NE(everything.out.find("OK"), std::string::npos) << everything.out;
}

}  // namespace
}  // namespace quorvel::integration
