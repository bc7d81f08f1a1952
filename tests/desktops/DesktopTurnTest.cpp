// quorvel's runs on the desktop and quorvel-finder's take turns through one
// file lock. Two holders in this process stand for the two programs: each
// opens the file anew, so the real lock keeps them apart. Time is the
// count of waits between tries, never the clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/DesktopTurn.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::desktops {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

class DesktopTurnTest : public finder::test::TempHome {
protected:
    DesktopTurn::Options options(const std::string& holder) {
        DesktopTurn::Options o;
        o.lockPath = path("run/quorvel/desktop.lock");
        o.holder = holder;
        o.longestWait = 100ms;
        o.retryEvery = 10ms;
        o.wait = [this](std::chrono::milliseconds step) {
            waited += step;
            if (onWait) onWait();
        };
        o.waiting = [this](const std::string& who) { told.push_back(who); };
        return o;
    }

    std::chrono::milliseconds waited{0};
    std::function<void()> onWait;
    std::vector<std::string> told;
};

TEST_F(DesktopTurnTest, TheSecondProgramWaitsUntilTheFirstLetsGoThenTakesTheTurn) {
    auto first = DesktopTurn::take(options("quorvel"));
    ASSERT_TRUE(first);
    EXPECT_EQ(waited, 0ms);
    int waits = 0;
    onWait = [&] {
        if (++waits == 3) first->reset();  // the app's script ends while quorvel-finder waits
    };
    auto second = DesktopTurn::take(options("quorvel-finder"));
    ASSERT_TRUE(second) << second.error().localizedDescription;
    EXPECT_EQ(waited, 30ms);
    EXPECT_THAT(told, ::testing::ElementsAre("quorvel (process " + std::to_string(::getpid()) + ")"));
    // Now quorvel waits for quorvel-finder, and is told who holds the desktop.
    auto third = DesktopTurn::take(options("quorvel"));
    ASSERT_FALSE(third);
    EXPECT_THAT(third.error().localizedDescription,
                HasSubstr("The desktop is busy: quorvel-finder (process " + std::to_string(::getpid()) +
                          ") has been driving it for more than 100 ms, so this script was not run"));
}

TEST_F(DesktopTurnTest, AHolderThatNeverLetsGoIsWaitedForOnlyTheBound) {
    auto first = DesktopTurn::take(options("quorvel-finder"));
    ASSERT_TRUE(first);
    auto second = DesktopTurn::take(options("quorvel"));
    ASSERT_FALSE(second);
    EXPECT_EQ(waited, 100ms);
    EXPECT_EQ(told.size(), 1u);  // said once, not at every try
}

// A script's host holds the turn from its opening to its end, and an opening that fails lets it go at once.
TEST_F(DesktopTurnTest, AScriptHostHoldsTheTurnForItsWholeLife) {
    bool hostFails = false;
    const finder::ScriptHostFactory open = [&]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
        if (hostFails) return PlatformError::withMessage("Can't reach the X display");
        return std::unique_ptr<finder::ScriptHost>(std::make_unique<finder::test::MemoryHost>(desktop()));
    };
    const finder::ScriptHostFactory app = takingTurns(open, options("quorvel"));
    const finder::ScriptHostFactory command = takingTurns(open, options("quorvel-finder"));
    {
        auto running = app();
        ASSERT_TRUE(running);
        EXPECT_FALSE(command());  // its whole wait runs out while the app's script runs
        EXPECT_EQ(waited, 100ms);
    }
    waited = 0ms;
    hostFails = true;
    auto failed = command();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().localizedDescription, "Can't reach the X display");
    hostFails = false;
    EXPECT_TRUE(app());
    EXPECT_EQ(waited, 0ms);
    EXPECT_FALSE(takingTurns({}, options("quorvel")));  // the stand-in keeps a lock of its own
}

TEST_F(DesktopTurnTest, TheLockLivesInTheRuntimeFolderOrElseInTheStateFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(DesktopTurn::defaultLockPath(), "/run/user/1000/quorvel/desktop.lock");
    ::setenv("XDG_RUNTIME_DIR", "run", 1);  // relative: ignored
    EXPECT_EQ(DesktopTurn::defaultLockPath(), path("home/.local/state/quorvel/desktop.lock"));
    if (saved != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace
}  // namespace quorvel::desktops
