// Cinnamon as a user meets it: the order nemo-desktop shows on screen (read
// back by OCR), its restart, folders opened while nemo-desktop holds the file
// manager's bus name, and a Nemo that was stopped.

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <iostream>
#include <thread>

#include "NemoSession.h"
#include "ScreenText.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

const std::vector<std::string> kFruit{"apple", "banana", "cherry"};

// Sets a file's modification time to this many seconds after 2020 began.
void setModified(const std::string& file, long seconds) {
    const struct timeval times[2] = {{1577836800 + seconds, 0}, {1577836800 + seconds, 0}};
    ::utimes(file.c_str(), times);
}

class NemoDesktopEndToEnd : public NemoSession {
protected:
    void SetUp() override {
        NemoSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!canReadScreenText()) GTEST_SKIP() << "tesseract is not installed";
    }

    // Names, sizes and dates each in a different order: by name apple, banana,
    // cherry; largest first banana, cherry, apple; newest first cherry, apple, banana.
    void makeFruit(const std::string& folder) {
        setModified(makeFile(folder + "/apple.txt", std::string(50, 'a')), 200);
        setModified(makeFile(folder + "/banana.txt", std::string(5000, 'b')), 100);
        setModified(makeFile(folder + "/cherry.txt", std::string(500, 'c')), 300);
    }

    // The fruit in the order the desktop's first column shows them.
    std::vector<std::string> desktopOrder() {
        if (!screenshot(path("desktop.png"))) return {};
        return wordsInReadingOrder(path("desktop.png"), kFruit, "300x768+0+0");
    }

    bool desktopShows(const std::vector<std::string>& order) {
        return pollUntil([&] { return desktopOrder() == order; });
    }
};

TEST_F(NemoDesktopEndToEnd, TheDesktopShowsLargestAndNewestFirstAfterARestartInItsOwnSession) {
    makeFruit("Desktop");
    ASSERT_TRUE(desktopShows({"apple", "banana", "cherry"})) << testing::PrintToString(desktopOrder());

    // How long the desktop has no window of nemo-desktop's while it restarts.
    std::atomic<bool> sampling{true};
    std::chrono::milliseconds longestGap{0};
    std::thread sampler([&] {
        bool gone = false;
        auto goneSince = std::chrono::steady_clock::now();
        while (sampling) {
            const bool shown =
                runProgram({"xdotool", "search", "--onlyvisible", "--class", "^Nemo-desktop$"}).status == 0;
            const auto now = std::chrono::steady_clock::now();
            if (!shown && !gone) {
                gone = true;
                goneSince = now;
            }
            if (shown && gone) {
                longestGap = std::max(longestGap, std::chrono::duration_cast<std::chrono::milliseconds>(now - goneSince));
                gone = false;
            }
        }
    });
    const Finished bySize = runScript(FinderScripts::desktopScript("size"));
    // Until the new nemo-desktop's window is there.
    pollUntil([&] { return runProgram({"xdotool", "search", "--onlyvisible", "--class", "^Nemo-desktop$"}).status == 0; });
    sampling = false;
    sampler.join();
    std::cout << "nemo-desktop's window was gone for " << longestGap.count() << " ms at the restart\n";
    RecordProperty("desktop_hidden_ms", static_cast<int>(longestGap.count()));

    ASSERT_EQ(bySize.status, 0) << bySize.out;
    EXPECT_TRUE(desktopShows({"banana", "cherry", "apple"})) << testing::PrintToString(desktopOrder());
    // The new nemo-desktop is in a session of its own: a Ctrl-C meant for us never reaches it.
    const pid_t restarted = ownerOf("org.NemoDesktop");
    ASSERT_GT(restarted, 0);
    EXPECT_NE(::getsid(restarted), ::getsid(0));
    EXPECT_NE(::getpgid(restarted), ::getpgid(0));

    ASSERT_EQ(runScript(FinderScripts::desktopScript("modification date")).status, 0);
    EXPECT_TRUE(desktopShows({"cherry", "apple", "banana"})) << testing::PrintToString(desktopOrder());
}

TEST_F(NemoDesktopEndToEnd, ADesktopAlreadyInTheOrderIsNotRestarted) {
    makeFruit("Desktop");
    const pid_t before = ownerOf("org.NemoDesktop");

    // nemo-desktop's own default is by name.
    const Finished byName = runScript(FinderScripts::desktopScript("name"));

    ASSERT_EQ(byName.status, 0) << byName.out;
    EXPECT_EQ(ownerOf("org.NemoDesktop"), before);
    EXPECT_TRUE(desktopShows({"apple", "banana", "cherry"})) << testing::PrintToString(desktopOrder());
}

// With Auto-arrange off, nemo-desktop keeps each icon where it was and ignores its sort order.
TEST_F(NemoDesktopEndToEnd, WithAutoArrangeOffTheOrderStillShows) {
    ASSERT_EQ(runProgram({"nemo-desktop", "--quit"}).status, 0);
    ASSERT_TRUE(pollUntil([&] { return !busNameOwned("org.NemoDesktop"); }));
    // New files placed once, largest first, and kept there since.
    makeFruit("Desktop");
    makeFolder(".config/nemo");
    std::ofstream(path(".config/nemo/desktop-metadata"))
        << "[desktop-monitor-0]\nnemo-icon-view-keep-aligned=true\nnemo-icon-view-auto-layout=false\n"
           "nemo-icon-view-sort-by=size\nnemo-icon-view-sort-reversed=true\n";
    keep({"setsid", "nemo-desktop"}, "nemo-desktop-manual");
    ASSERT_TRUE(desktopShows({"banana", "cherry", "apple"})) << testing::PrintToString(desktopOrder());

    const Finished byName = runScript(FinderScripts::desktopScript("name"));

    ASSERT_EQ(byName.status, 0) << byName.out;
    EXPECT_TRUE(desktopShows({"apple", "banana", "cherry"})) << testing::PrintToString(desktopOrder());
    EXPECT_NE(readFile(path(".config/nemo/desktop-metadata")).find("nemo-icon-view-auto-layout=true"),
              std::string::npos);
}

TEST_F(NemoDesktopEndToEnd, AWindowShowsLargestFirst) {
    const std::string work = makeFolder("Work");
    makeFruit("Work");
    ASSERT_EQ(runScript(FinderScripts::windowPathsScript()).status, 0);  // full-path titles on
    const std::string window = openNemoWindow(work);
    ASSERT_FALSE(window.empty());
    runProgram({"xdotool", "windowsize", window, "700", "300", "windowmove", window, "200", "100"});

    const Finished bySize = runScript(FinderScripts::openedFolderScript(work, "size"));

    ASSERT_EQ(bySize.status, 0) << bySize.out;
    const auto order = [&] {
        return screenshot(path("window.png"), window) ? wordsInReadingOrder(path("window.png"), kFruit)
                                                      : std::vector<std::string>{};
    };
    EXPECT_TRUE(pollUntil([&] { return order() == std::vector<std::string>{"banana", "cherry", "apple"}; }))
        << testing::PrintToString(order());
    ASSERT_EQ(runScript(FinderScripts::openedFolderScript(work, "modification date")).status, 0);
    EXPECT_TRUE(pollUntil([&] { return order() == std::vector<std::string>{"cherry", "apple", "banana"}; }))
        << testing::PrintToString(order());
}

// nemo-desktop takes org.freedesktop.FileManager1 when it starts first, and opens no folder windows.
TEST_F(NemoDesktopEndToEnd, AFolderOpensInNemoWhileNemoDesktopHoldsTheFileManagerName) {
    const std::string downloads = makeFolder("Downloads");
    ASSERT_TRUE(pollUntil([&] { return busNameOwned("org.freedesktop.FileManager1"); }));
    ASSERT_EQ(ownerOf("org.freedesktop.FileManager1"), ownerOf("org.NemoDesktop"));
    ASSERT_FALSE(busNameOwned("org.Nemo"));  // no Nemo runs yet: the bus starts it
    // As a session manager does, so that what the bus starts finds the display.
    ASSERT_EQ(gdbus({"-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                     "org.freedesktop.DBus.UpdateActivationEnvironment",
                     "{'DISPLAY': '" + std::string(std::getenv("DISPLAY")) + "'}"})
                  .status,
              0);

    const Finished opened =
        runScript("tell application \"Finder\" to open (POSIX file \"" + downloads + "\" as alias)");

    ASSERT_EQ(opened.status, 0) << opened.out;
    EXPECT_TRUE(pollUntil([&] {
        return !windowTitled("Downloads").empty() || !windowTitled("Downloads - " + downloads).empty();
    }));
}

TEST_F(NemoDesktopEndToEnd, AStoppedNemoIsSaidNotToAnswer) {
    const std::string work = makeFolder("Work");
    makeFruit("Work");
    ASSERT_EQ(runScript(FinderScripts::windowPathsScript()).status, 0);
    ASSERT_FALSE(openNemoWindow(work).empty());
    const pid_t nemo = ownerOf("org.Nemo");
    ASSERT_GT(nemo, 0);
    ASSERT_EQ(::kill(nemo, SIGSTOP), 0);

    const auto started = std::chrono::steady_clock::now();
    const Finished ran = runScript(FinderScripts::frontWindowScript("size"));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ::kill(nemo, SIGCONT);

    EXPECT_NE(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("Nemo does not answer"), std::string::npos) << ran.out;
    std::cout << "a stopped Nemo was reported after " << took.count() << " ms\n";
}

}  // namespace
}  // namespace quorvel::integration
