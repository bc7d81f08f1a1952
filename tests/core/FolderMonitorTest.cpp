#include "AppWorld.h"

#include <algorithm>

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;
using Paths = std::set<std::string>;

// A granted launch with the monitor on and its snapshot answered.
class FolderMonitorTest : public AppTest {
protected:
    void SetUp() override {
        grant();
        fake.workspace->frontmost = "com.apple.finder";
        launch();
        answer(0, "/home/a/");
        fake.log->clear();
    }
    // Advances to the next poll and returns the index of its script run.
    std::size_t poll() {
        fake.mainQueue->advance(3.0);
        return runs() - 1;
    }
};

TEST_F(FolderMonitorTest, NewFoldersAreAlignedOneAfterAnotherThenTheWindowsAreReadAgain) {
    // Stored as the menu stores a favourite's sort type: without the "/"
    // that Finder's window paths carry.
    settings.setSortTypeForFolder(SortType::creationDate, "/home/c");
    settings.setSortType(SortType::type);
    const std::size_t read = poll();
    EXPECT_EQ(run(read), "windowPaths");
    EXPECT_EQ(app->folderMonitorTimer, nullptr);  // paused while the read is under way
    answer(read, "/home/a/|||/home/b/|||/home/c/|||/home/b/");
    EXPECT_EQ(log(), (Lines{"\U0001F195 New folder opened: /home/b/", "\U0001F195 New folder opened: /home/c/"}));
    EXPECT_EQ(app->knownFinderWindowPaths, (Paths{"/home/a/", "/home/b/", "/home/c/"}));

    fake.mainQueue->advance(0.999);
    EXPECT_EQ(runs(), read + 1);  // aligned a second later, not at once
    fake.mainQueue->advance(0.001);
    EXPECT_EQ(run(read + 1), "openedFolder /home/b type");
    EXPECT_EQ(runs(), read + 2);  // the second waits for the first
    answer(read + 1, "OK");
    EXPECT_EQ(run(read + 2), "openedFolder /home/c creation_date");
    fail(read + 2, "no such window");  // a failure does not stop the sequence
    EXPECT_EQ(run(read + 3), "windowPaths");
    EXPECT_EQ(app->folderMonitorTimer, nullptr);
    EXPECT_EQ(notifications(), Lines{});

    // Opened while the others were being aligned: aligned in turn, not skipped.
    fake.log->clear();
    answer(read + 3, "/home/a/|||/home/b/|||/home/c/|||/home/d/");
    EXPECT_EQ(log(), Lines{"\U0001F195 New folder opened: /home/d/"});
    EXPECT_EQ(app->knownFinderWindowPaths, (Paths{"/home/a/", "/home/b/", "/home/c/", "/home/d/"}));
    EXPECT_EQ(app->folderMonitorTimer, nullptr);
    fake.mainQueue->advance(1.0);
    EXPECT_EQ(run(read + 4), "openedFolder /home/d type");
    answer(read + 4, "OK");
    EXPECT_EQ(run(read + 5), "windowPaths");
    answer(read + 5, "/home/a/|||/home/b/|||/home/c/|||/home/d/");
    ASSERT_NE(app->folderMonitorTimer, nullptr);  // nothing new: back to polling
    const std::size_t next = poll();
    EXPECT_EQ(next, read + 6);
    answer(next, "/home/a/|||/home/b/|||/home/c/|||/home/d/");
    fake.mainQueue->advance(5);
    EXPECT_EQ(run(runs() - 1), "windowPaths");  // nothing new: polling only
}

// Many folders opened in quick succession, each while the previous ones are
// being aligned: every one of them is aligned exactly once.
TEST_F(FolderMonitorTest, EveryFolderOpenedUnderLoadIsAlignedOnce) {
    std::string windows = "/home/a/";
    std::vector<std::string> aligned;
    fake.mainQueue->advance(3.0);
    for (int opened = 0; opened < 12;) {
        const std::size_t last = runs() - 1;
        const std::string script = run(last);
        if (script == "windowPaths") {
            if (opened % 3 != 2) windows += "|||/home/f" + std::to_string(opened) + "/";
            ++opened;
            answer(last, windows);
        } else {
            aligned.push_back(script);
            answer(last, "OK");
        }
        fake.mainQueue->advance(3.0);
    }
    for (int settle = 0; settle < 10 && run(runs() - 1) != "windowPaths"; ++settle) {
        aligned.push_back(run(runs() - 1));
        answer(runs() - 1, "OK");
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        if (i % 3 != 2) expected.push_back("openedFolder /home/f" + std::to_string(i) + " name");
    }
    std::sort(aligned.begin(), aligned.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(aligned, expected);
}

TEST_F(FolderMonitorTest, PollsOnlyWhileFinderIsInFront) {
    for (const std::optional<std::string>& front : {std::optional<std::string>("org.example.editor"),
                                                   std::optional<std::string>("com.apple.Finder"),
                                                   std::optional<std::string>()}) {
        fake.workspace->frontmost = front;
        fake.mainQueue->advance(3.0);
    }
    EXPECT_EQ(runs(), 1u);
    EXPECT_EQ(fake.workspace->queries, 3);
    EXPECT_NE(app->folderMonitorTimer, nullptr);

    // Opened while another application was in front: found once Finder is back.
    fake.workspace->frontmost = "com.apple.finder";
    const std::size_t read = poll();
    answer(read, "/home/a/|||/home/new/");
    EXPECT_EQ(log(), Lines{"\U0001F195 New folder opened: /home/new/"});
}

TEST_F(FolderMonitorTest, ClosedWindowsDropOutAndAFailedReadFindsNothing) {
    std::size_t read = poll();
    answer(read, "OK");  // "OK" means no window
    EXPECT_TRUE(app->knownFinderWindowPaths.empty());
    read = poll();
    fail(read, "Finder is busy");
    EXPECT_TRUE(app->knownFinderWindowPaths.empty());
    EXPECT_NE(app->folderMonitorTimer, nullptr);
    read = poll();
    answer(read, "/home/a/");  // reopened after the known set was emptied: new again
    EXPECT_EQ(log().back(), "\U0001F195 New folder opened: /home/a/");
}

// Work under way when the monitor is switched off or restarted goes on to
// its end (a folder already seen opening is still aligned); only resuming
// the polling is left to the monitor that is current.
// A chain of a monitor switched off stops at its next step, wherever it is:
// nothing is read, aligned or written any more, and polling stays off.
TEST_F(FolderMonitorTest, SwitchingTheMonitorOffStopsPendingWorkAtItsNextStep) {
    const struct {
        const char* stage;
        std::size_t answered;  // the chain's runs answered before the switch
        bool delayPassed;      // the 1-second wait before aligning is over
    } stages[] = {{"reading", 0, false}, {"waiting", 1, false}, {"aligning", 2, true}, {"rescanning", 3, true}};
    // The read, the alignments of /home/b and /home/c, and the rescan that
    // would find /home/d/ new.
    const std::vector<std::string> answers = {"/home/a/|||/home/b/|||/home/c/", "OK", "OK",
                                              "/home/a/|||/home/b/|||/home/c/|||/home/d/"};
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.stage);
        AppWorld world;
        world.grant();
        world.fake.workspace->frontmost = "com.apple.finder";
        world.launch();
        world.answer(0, "/home/a/");
        world.fake.mainQueue->advance(3.0);
        for (std::size_t i = 0; i < stage.answered; ++i) {
            world.answer(1 + i, answers[i]);
            if (i == 0 && stage.delayPassed) world.fake.mainQueue->advance(1.0);
        }
        const auto known = world.app->knownFinderWindowPaths;
        const std::size_t pending = world.runs() - 1;

        world.app->toggleAutoAlignOnFolderOpen();
        world.fake.log->clear();
        if (pending >= 1 + stage.answered) world.answer(pending, answers[stage.answered]);
        world.fake.mainQueue->advance(30);
        EXPECT_EQ(world.runs(), pending + 1);  // no alignment and no read after the switch
        EXPECT_EQ(world.app->knownFinderWindowPaths, known);
        for (const auto& line : world.log()) {  // a run already started may still log its result
            EXPECT_NE(line.rfind("\U0001F195", 0), 0u) << line;
            EXPECT_NE(line.rfind("\U0001F527", 0), 0u) << line;
        }
        EXPECT_EQ(world.app->folderMonitorTimer, nullptr);
        EXPECT_TRUE(world.fake.mainQueue->liveTimers().empty());
    }
}

// Restarted while a read was pending: the old read neither overwrites what
// the new snapshot found nor reads beside the new monitor's polls.
TEST_F(FolderMonitorTest, AnEarlierMonitorsReadNeitherOverwritesNorOverlapsTheNewOne) {
    const std::size_t oldRead = poll();
    app->restartFolderMonitor();
    const std::size_t snapshot = runs() - 1;
    answer(snapshot, "/home/a/|||/home/b/");
    EXPECT_EQ(app->knownFinderWindowPaths, (Paths{"/home/a/", "/home/b/"}));

    fake.log->clear();
    answer(oldRead, "/home/a/");  // finishes last and knows nothing of /home/b/
    EXPECT_EQ(app->knownFinderWindowPaths, (Paths{"/home/a/", "/home/b/"}));
    EXPECT_EQ(runs(), snapshot + 1);

    // The new monitor's poll finds nothing new: /home/b/ is not "opened" again.
    const std::size_t read = poll();
    EXPECT_EQ(read, snapshot + 1);
    answer(read, "/home/a/|||/home/b/");
    fake.mainQueue->advance(1.0);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(runs(), read + 1);
    EXPECT_EQ(fake.mainQueue->liveTimers().size(), 1u);
}

TEST_F(FolderMonitorTest, ALateSnapshotOfAnEarlierMonitorLogsButDoesNotResumePolling) {
    app->toggleAutoAlignOnFolderOpen();  // off
    app->toggleAutoAlignOnFolderOpen();  // on again: a new snapshot
    const std::size_t first = runs() - 1;
    app->toggleAutoAlignOnFolderOpen();  // off before it answered
    fake.log->clear();
    app->knownFinderWindowPaths = {"/kept/"};
    answer(first, "/home/a/");
    EXPECT_EQ(log(), (Lines{"Initial Finder windows: [\"/home/a/\"]", "Folder open monitor started"}));
    EXPECT_EQ(app->knownFinderWindowPaths, Paths{"/kept/"});  // written only by the current monitor
    EXPECT_EQ(app->folderMonitorTimer, nullptr);
    fake.mainQueue->advance(30);
    EXPECT_EQ(runs(), first + 1);

    // Restarted twice: the older snapshot must not start a second timer
    // beside the newer monitor's.
    app->toggleAutoAlignOnFolderOpen();
    const std::size_t older = runs() - 1;
    app->restartFolderMonitor();
    const std::size_t newer = runs() - 1;
    answer(newer, "/home/a/");
    answer(older, "/home/a/");
    EXPECT_EQ(fake.mainQueue->liveTimers().size(), 1u);
}

TEST_F(FolderMonitorTest, TheChainEndsWhenTheControllerGoesAway) {
    const std::size_t read = poll();
    answer(read, "/home/a/|||/home/b/|||/home/c/");
    fake.mainQueue->advance(1.0);
    app.reset();
    answer(read + 1, "OK");
    fake.mainQueue->advance(30);
    EXPECT_EQ(runs(), read + 2);  // /home/c/ is never started, polling never resumes
}

TEST_F(FolderMonitorTest, ARescanHoldsTheControllerOnlyWeakly) {
    const std::size_t read = poll();
    answer(read, "/home/a/|||/home/b/");
    fake.mainQueue->advance(1.0);
    answer(read + 1, "OK");
    EXPECT_EQ(run(read + 2), "windowPaths");
    std::weak_ptr<AppDelegate> weak = app;
    app.reset();
    EXPECT_TRUE(weak.expired());
    answer(read + 2, "/home/a/|||/home/b/|||/home/c/");
    fake.mainQueue->advance(30);
    EXPECT_EQ(runs(), read + 3);
}

TEST(FolderMonitorSnapshot, ASnapshotCompletingAfterTheControllerWentStillLogsItsLines) {
    AppWorld world;
    world.grant();
    world.launch();
    world.app.reset();
    world.answer(0, "/x/");
    const auto lines = world.log();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"Initial Finder windows: [\"/x/\"]", "Folder open monitor started"}));
}

TEST(FolderMonitorSnapshot, AFailedSnapshotMakesEveryWindowNewAtTheNextRead) {
    AppWorld world;
    world.grant();
    world.fake.workspace->frontmost = "com.apple.finder";
    world.launch();
    world.fail(0, "not now");
    EXPECT_TRUE(world.fake.log->contains("Initial Finder windows: []"));
    world.fake.mainQueue->advance(3.0);
    world.answer(1, "/p/|||/q/");
    world.fake.mainQueue->advance(1.0);
    EXPECT_EQ(world.run(2), "openedFolder /p name");
}

TEST(PathListText, QuotesAndEscapesEachPath) {
    EXPECT_EQ(pathListText({}), "[]");
    EXPECT_EQ(pathListText({"/a/", "/b \"c\"\\d/"}), "[\"/a/\", \"/b \\\"c\\\"\\\\d/\"]");
}

}  // namespace
}  // namespace quorvel::test
