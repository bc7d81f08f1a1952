/*
 * Drives the application through launch, clicks, quitting and termination, and checks the log, the
 * status item and the timers. Without a stored grant, launch registers the hot key but starts no
 * timer and no script. With one, the folder monitor first asks for the open Finder windows and
 * begins polling only after that answer, so tests answer run 0 before they expect its timer.
 */
#include "AppWorld.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(AppTest, FirstLaunchWithoutAGrantShowsTheItemAndRegistersTheHotKeyOnly) {
    for (const bool imagePresent : {true, false}) {
        SCOPED_TRACE(imagePresent);
        AppWorld world;
        world.settings.setAutoAlign(true);  // switched on, yet nothing may tick without a grant
        // Without the image the item must fall back to a text title, or the menu bar would show
        // nothing to click.
        if (!imagePresent) world.fake.system->images.clear();
        world.launch();

        EXPECT_EQ(world.log(), (Lines{"Quorvel starting...",
                                      "HotKeyManager: Global hotkey \u2325\u2318G registered successfully",
                                      "Quorvel ready!"}));
        EXPECT_EQ(world.fake.notifications->authorizationOptions, std::vector<int>{6});
        ASSERT_EQ(world.fake.statusBar->items.size(), 1u);
        const auto& item = *world.fake.statusBar->items[0];
        EXPECT_EQ(item.length, -1.0);
        if (imagePresent) {
            EXPECT_EQ(item.imageName, "MenuBarIcon");
            EXPECT_TRUE(item.imageIsTemplate);
            EXPECT_EQ(item.title, std::nullopt);
        } else {
            EXPECT_EQ(item.imageName, std::nullopt);
            EXPECT_EQ(item.title, "\u229E");
        }
        EXPECT_EQ(item.toolTip, "Quorvel");
        EXPECT_EQ(item.actionMask, 18u);  // left mouse-down and right mouse-up
        EXPECT_EQ(item.menu, nullptr);
        EXPECT_NE(world.app->menu, nullptr);
        EXPECT_EQ(world.fake.application->activationPolicies, std::vector<int>{1});
        EXPECT_EQ(world.fake.hotKeys->hotKeys.size(), 1u);
        EXPECT_EQ(world.app->timer, nullptr);
        EXPECT_EQ(world.app->folderMonitorTimer, nullptr);
        EXPECT_TRUE(world.fake.mainQueue->liveTimers().empty());
        // An hour would cover sixty ticks at the default interval of 60 seconds.
        world.fake.mainQueue->advance(3600);
        // A tick would log its line and the runner its failure, even with no task made.
        EXPECT_EQ(world.log().size(), 3u);
    }
}

TEST_F(AppTest, LaunchWithAGrantAndOnlyTheMonitorOnTakesTheSnapshotAtOnce) {
    grant();
    launch();
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);  // the launch check stops the access it got
    ASSERT_EQ(allRuns(), Lines{"windowPaths"});
    EXPECT_EQ(app->timer, nullptr);
    EXPECT_EQ(app->folderMonitorTimer, nullptr);  // polling waits for the snapshot

    // The quote marks in the second path are escaped in the logged list, but
    // knownFinderWindowPaths keeps the path as it came.
    answer(0, "/Users/tester/a/|||/Users/tester/b \"q\"/");
    const Lines lines = log();
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{"Quorvel ready!", "Initial Finder windows: [\"/Users/tester/a/\", \"/Users/tester/b \\\"q\\\"/\"]",
                     "Folder open monitor started"}));
    EXPECT_EQ(app->knownFinderWindowPaths, (std::set<std::string>{"/Users/tester/a/", "/Users/tester/b \"q\"/"}));
    ASSERT_NE(app->folderMonitorTimer, nullptr);
    EXPECT_EQ(app->folderMonitorTimer->interval(), 3.0);
    EXPECT_EQ(runs(), 1u);  // nothing in the snapshot is aligned
}

// The menu stays attached while the click is handled and is taken off by a block on the main
// queue, so each drain stands for the next turn. Each click builds its menu anew, which is how a
// setting changed elsewhere shows up.
TEST_F(AppTest, EveryClickOpensAFreshMenuThatIsDetachedOnTheNextTurn) {
    launch();
    auto& item = *fake.statusBar->items[0];
    item.userClicks();
    ASSERT_EQ(item.openedMenus.size(), 1u);
    EXPECT_EQ(item.openedMenus[0], app->menu);
    EXPECT_NE(item.menu, nullptr);
    fake.mainQueue->drain();
    EXPECT_EQ(item.menu, nullptr);

    settings.setAutoAlign(true);  // changed outside the menu: the next opening shows it
    item.userClicks();
    ASSERT_EQ(item.openedMenus.size(), 2u);
    EXPECT_NE(item.openedMenus[1], item.openedMenus[0]);
    EXPECT_EQ(item.openedMenus[1]->items[6].title.rfind("\u23F0 ", 0), 0u);
    fake.mainQueue->drain();
    EXPECT_EQ(item.menu, nullptr);
}

TEST_F(AppTest, TheDetachBlockDoesNothingOnceTheControllerIsGone) {
    launch();
    auto item = fake.statusBar->items[0];
    item->userClicks();
    // The click has already queued the detach block, so it runs after this reference to the
    // controller is dropped.
    app.reset();
    fake.mainQueue->drain();
    EXPECT_NE(item->menu, nullptr);  // nobody is left to detach it, and nothing crashes
}

TEST_F(AppTest, TerminationStopsBothTimersAndAlwaysUnregisters) {
    // Launched without a grant, so no timer runs; the hot key must still be released.
    launch();
    app->applicationWillTerminate();
    EXPECT_EQ(log().back(), "HotKeyManager: Global hotkey unregistered");
    EXPECT_TRUE(fake.hotKeys->hotKeys.empty());

    AppWorld granted;
    granted.grant();
    granted.settings.setAutoAlign(true);
    granted.launch();
    // Answering the snapshot starts the folder monitor, the second of the two timers counted
    // below.
    granted.answer(0, "/a/");
    EXPECT_EQ(granted.fake.mainQueue->liveTimers().size(), 2u);
    granted.app->applicationWillTerminate();
    EXPECT_TRUE(granted.fake.mainQueue->liveTimers().empty());
    granted.fake.mainQueue->advance(3600);
    // The single run is that snapshot: an hour later neither timer has started another.
    EXPECT_EQ(granted.runs(), 1u);
}

TEST_F(AppTest, QuitTerminatesThroughTheApplication) {
    // The test never calls applicationWillTerminate itself; the unregister line shows that the
    // application reached the controller through this delegate.
    fake.application->setDelegate(app);
    launch();
    app->quitApp();
    EXPECT_EQ(fake.application->terminations, 1);
    EXPECT_EQ(log().back(), "HotKeyManager: Global hotkey unregistered");
}

}  // namespace
}  // namespace quorvel::test
