#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "core/AlignmentEngineFixture.h"
#include "engine/FinderScripts.h"

// runScript: the scripts folder, the script file, the task, and the hop of
// every answer to a later turn of the main queue.
namespace quorvel::test {
namespace {

using RunScriptTest = AlignmentEngineFixture;

TEST_F(RunScriptTest, RunsTheScriptFromItsFileAndAnswersOnALaterTurnOfTheMainQueue) {
    const std::string script = FinderScripts::everythingScript("name");  // holds a non-ASCII "ê"
    engine.runScript(script, recordAnswer());

    EXPECT_EQ(scriptFileText(), script);
    ASSERT_EQ(fake.scriptTasks->runCount(), 1u);
    EXPECT_EQ(fake.scriptTasks->run(0).scriptPath, scriptFile);
    EXPECT_EQ(fake.scriptTasks->run(0).scriptText, script);
    // The folder's access ends once the task is started, not when it finishes.
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 1);
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);

    fake.mainQueue->drain();
    EXPECT_TRUE(answers.empty());  // the task has not finished

    finishRun(0, TaskOutcome::answer("WINDOW"));
    EXPECT_TRUE(answers.empty());  // handed to the main queue, not called from the handler
    fake.mainQueue->drain();
    EXPECT_EQ(answers, (std::vector<ScriptAnswer>{{true, "WINDOW"}}));
    EXPECT_EQ(onMainThread, std::vector<bool>{true});
    EXPECT_TRUE(fake.log->lines().empty());
    // The file stays behind with the last script.
    EXPECT_EQ(scriptFileText(), script);
    EXPECT_EQ(fake.bookmarks->unbalancedStops(), 0);
}

TEST_F(RunScriptTest, TaskOutcomesBecomeTheSuccessFlagAndOutput) {
    const auto scriptError = TaskOutcome::failure("Finder got an error: Can\u2019t get window 1.");
    TaskOutcome failedWithText = scriptError;
    failedWithText.result = "OK";
    struct Case {
        TaskOutcome outcome;
        ScriptAnswer expected;
        Lines log;
    } cases[] = {
        {TaskOutcome::answer("DESKTOP"), {true, "DESKTOP"}, {}},
        {TaskOutcome::noResult(), {true, "OK"}, {}},
        {TaskOutcome::answer(""), {true, ""}, {}},  // an empty text is still a text
        {scriptError, {false, "Finder got an error: Can\u2019t get window 1."},
         {"\u274C NSUserAppleScriptTask error: Finder got an error: Can\u2019t get window 1."}},
        {failedWithText, {false, "Finder got an error: Can\u2019t get window 1."},
         {"\u274C NSUserAppleScriptTask error: Finder got an error: Can\u2019t get window 1."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.outcome));
        answers.clear();
        fake.log->clear();
        const std::size_t index = fake.scriptTasks->runCount();
        engine.runScript("return 1", recordAnswer());
        finishRun(index, c.outcome);
        fake.mainQueue->drain();
        EXPECT_EQ(answers, std::vector<ScriptAnswer>{c.expected});
        EXPECT_EQ(fake.log->lines(), c.log);
    }
}

TEST_F(RunScriptTest, EveryEarlyFailureAnswersOnceOnALaterTurnWithTheFolderReleased) {
    const PlatformError denied{"You don\u2019t have permission to save the file.",
                               "Error Domain=NSCocoaErrorDomain Code=513 (full form)"};
    const PlatformError noTask{"The script could not be loaded.", "Error Domain=ScriptTasks Code=2 (full form)"};
    const PlatformError refused{"Finder refused the script.", "Error Domain=ScriptTasks Code=-1743 (full form)"};
    const std::string notInstalledLine = "\u274C Scripts folder not installed";
    struct Case {
        const char* name;
        std::function<void(EngineWorld&)> arrange;
        std::string message;
        Lines log;
        bool fileWritten;
    } cases[] = {
        {"not granted", [](auto& f) { f.revoke(); }, "", {notInstalledLine}, false},
        {"grant stale", [](auto& f) { f.fake.bookmarks->stale.insert(kFolder); }, "",
         {"\u26A0\uFE0F Scripts folder bookmark is stale, will need re-install", notInstalledLine}, false},
        {"access refused", [](auto& f) { f.fake.bookmarks->refuseAccess.insert(kFolder); }, "",
         {"\u274C Could not start security-scoped access to scripts folder", notInstalledLine}, false},
        {"write fails", [&](auto& f) { f.fake.files->writeFailure = denied; }, denied.localizedDescription,
         {"\u274C Script write error: " + denied.localizedDescription}, false},
        {"task cannot be made", [&](auto& f) { f.fake.scriptTasks->creationFailure = noTask; },
         noTask.localizedDescription, {"\u274C NSUserAppleScriptTask init error: " + noTask.localizedDescription},
         true},
        // The service calls back from inside execute; the answer still waits for the queue.
        {"task fails at once", [&](auto& f) { f.fake.scriptTasks->executionFailure = refused; },
         refused.localizedDescription, {"\u274C NSUserAppleScriptTask error: " + refused.localizedDescription},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineWorld world;
        c.arrange(world);
        const std::string message = c.message.empty() ? world.notInstalledText() : c.message;

        world.engine.runScript("return \"OK\"", world.recordAnswer());
        EXPECT_TRUE(world.answers.empty());
        EXPECT_EQ(world.fake.bookmarks->openAccesses(), 0);
        EXPECT_EQ(world.fake.bookmarks->unbalancedStops(), 0);
        EXPECT_EQ(world.scriptFileText().has_value(), c.fileWritten);

        world.fake.mainQueue->advance(60.0);
        EXPECT_EQ(world.answers, (std::vector<ScriptAnswer>{{false, message}}));
        EXPECT_EQ(world.onMainThread, std::vector<bool>{true});
        EXPECT_EQ(world.fake.log->lines(), c.log);
    }
}

TEST_F(RunScriptTest, OverlappingRunsEachRunTheirOwnScriptAndFinishInTheirOwnOrder) {
    const std::string first = FinderScripts::desktopScript("name");
    const std::string second = FinderScripts::frontWindowScript("size");
    std::vector<std::pair<std::string, std::string>> finished;  // which call, what its task ran
    const auto recordAs = [&](std::string call) {
        return [&finished, call](bool, const std::string& output) { finished.emplace_back(call, output); };
    };

    engine.runScript(first, recordAs("first"));
    engine.runScript(second, recordAs("second"));  // rewrites the file before the first task ran
    EXPECT_EQ(scriptFileText(), second);
    ASSERT_EQ(fake.scriptTasks->runCount(), 2u);
    EXPECT_EQ(fake.scriptTasks->run(0).scriptPath, fake.scriptTasks->run(1).scriptPath);

    // Each task answers with the text it ran, standing for that script's effect.
    fake.scriptTasks->finish(1, fake.scriptTasks->run(1).scriptText);
    fake.mainQueue->drain();
    fake.scriptTasks->finish(0, fake.scriptTasks->run(0).scriptText);
    fake.mainQueue->drain();
    EXPECT_EQ(finished, (std::vector<std::pair<std::string, std::string>>{{"second", second}, {"first", first}}));
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
}

TEST_F(RunScriptTest, AnAnswerFromAnotherThreadArrivesOnlyThroughTheMainQueue) {
    engine.runScript("return \"OK\"", recordAnswer());
    fake.scriptTasks->finishFromOtherThread(0, std::string("OK"));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(fake.mainQueue->pendingBlocks(), 1u);

    fake.mainQueue->drain();
    EXPECT_EQ(answers, (std::vector<ScriptAnswer>{{true, "OK"}}));
    EXPECT_EQ(onMainThread, std::vector<bool>{true});
}

// What a completion holds (a folder's access, the controller) must go where
// it was made. Counts where it is let go, and how often.
struct Held {
    Held(std::thread::id* on, std::atomic<int>* count) : releasedOn(on), releases(count) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    std::thread::id* releasedOn;
    std::atomic<int>* releases;
    ~Held() {
        *releasedOn = std::this_thread::get_id();
        ++*releases;
    }
};

// The service calls the handler on a worker and lets it go, and a copy it
// kept, when that thread ends, after the main queue has run the answer:
// everything the completion holds must still go on the main thread.
TEST_F(RunScriptTest, WhatTheCompletionHoldsIsReleasedOnTheMainThread) {
    std::thread::id releasedOn;
    std::atomic<int> releases = 0;
    auto held = std::make_shared<Held>(&releasedOn, &releases);
    engine.runScript("return \"OK\"", [held, record = recordAnswer()](bool success, const std::string& output) {
        record(success, output);
    });
    held.reset();

    fake.scriptTasks->finishOnWorkerReleasingAfter(0, std::string("OK"), [&] { fake.mainQueue->drain(); });
    EXPECT_EQ(answers, (std::vector<ScriptAnswer>{{true, "OK"}}));
    EXPECT_EQ(releasedOn, mainThread);
    EXPECT_EQ(releases, 1);
}

// At exit the main queue is shut down with answers still pending or to come:
// no completion runs any more, and each is let go exactly once, an answer
// already queued on the main thread, a later one where the queue drops it.
TEST_F(RunScriptTest, AMainQueueShutDownRunsNoCompletionAndLetsEachGoOnce) {
    std::thread::id queuedReleasedOn, lateReleasedOn;
    std::atomic<int> queuedReleases = 0, lateReleases = 0;
    auto queued = std::make_shared<Held>(&queuedReleasedOn, &queuedReleases);
    auto late = std::make_shared<Held>(&lateReleasedOn, &lateReleases);
    engine.runScript("return 1", [queued, record = recordAnswer()](bool ok, const std::string& out) { record(ok, out); });
    engine.runScript("return 2", [late, record = recordAnswer()](bool ok, const std::string& out) { record(ok, out); });
    queued.reset();
    late.reset();

    fake.scriptTasks->finishFromOtherThread(0, std::string("1"));
    EXPECT_EQ(fake.mainQueue->pendingBlocks(), 1u);
    fake.mainQueue->shutdown();
    EXPECT_EQ(queuedReleases, 1);
    EXPECT_EQ(queuedReleasedOn, mainThread);

    fake.scriptTasks->finishFromOtherThread(1, std::string("2"));
    fake.mainQueue->advance(60);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(lateReleases, 1);
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
}

}  // namespace
}  // namespace quorvel::test
