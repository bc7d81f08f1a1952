// Runs against a real desktop take turns: a call that arrives mid-operation
// waits, a full queue refuses at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/OneAtATimeScriptTasks.h"

namespace quorvel::desktops {
namespace {

using ::testing::ElementsAre;

// Tasks that start when asked and finish when the test says.
class HeldScriptTasks final : public ScriptTaskService {
public:
    // Names are recorded when execute is called, not when createTask is, so this list shows the
    // order in which the queue let tasks begin.
    std::vector<std::string> started;
    // Completions are kept in starting order, and finish takes the front one, so the oldest run
    // ends first.
    std::vector<ScriptTask::Completion> unfinished;

    Expected<std::shared_ptr<ScriptTask>> createTask(const std::string& scriptPath) override {
        // This path alone fails at creation, which lets a test see createTask on the queue come
        // back empty-handed.
        if (scriptPath == "missing") return PlatformError::withMessage("no such script");
        return std::shared_ptr<ScriptTask>(std::make_shared<Task>(*this, scriptPath));
    }

    void finish(const std::string& result) {
        ASSERT_FALSE(unfinished.empty());
        // The completion leaves the vector before it is called because it can start the next
        // waiting task within the same call, and that pushes a new entry onto unfinished.
        auto completion = std::move(unfinished.front());
        unfinished.erase(unfinished.begin());
        completion(result, std::nullopt);
    }

private:
    struct Task final : ScriptTask {
        Task(HeldScriptTasks& owner, std::string name) : owner(owner), name(std::move(name)) {}
        void execute(Completion completion) noexcept override {
            owner.started.push_back(name);
            owner.unfinished.push_back(std::move(completion));
        }
        HeldScriptTasks& owner;
        std::string name;
    };
};

class OneAtATimeTest : public ::testing::Test {
protected:
    void run(const std::string& name) {
        auto task = tasks.createTask(name);
        ASSERT_TRUE(task);
        (*task)->execute([this, name](std::optional<std::string> result, std::optional<PlatformError> error) {
            // An error's text wins over a result, so refusals and finished runs land in one list
            // in the order they were reported.
            completed.push_back(name + ": " + (error ? error->localizedDescription : result.value_or("")));
        });
    }

    std::shared_ptr<HeldScriptTasks> inner = std::make_shared<HeldScriptTasks>();
    // The bound counts waiting calls only: with 2, one task runs, two wait and a fourth call is
    // refused. The queue is built from inner, so inner has to be declared first.
    OneAtATimeScriptTasks tasks{inner, 2};
    std::vector<std::string> completed;
};

TEST_F(OneAtATimeTest, ACallMidOperationWaitsForTheRunBeforeItAndRunsInTurn) {
    run("hot key");
    run("timer");
    run("command");
    EXPECT_THAT(inner->started, ElementsAre("hot key"));

    inner->finish("OK");
    // The next task has started by the time finish returns, with no event loop to turn in between.
    EXPECT_THAT(inner->started, ElementsAre("hot key", "timer"));
    inner->finish("OK");
    inner->finish("done");

    EXPECT_THAT(inner->started, ElementsAre("hot key", "timer", "command"));
    EXPECT_THAT(completed, ElementsAre("hot key: OK", "timer: OK", "command: done"));
    // Idle again: the next call starts at once.
    run("later");
    EXPECT_EQ(inner->started.back(), "later");
}

TEST_F(OneAtATimeTest, BeyondTheBoundACallIsRefusedAtOnceAndNothingIsLost) {
    run("running");
    run("first waiting");
    run("second waiting");
    run("one too many");

    // No run has finished yet, so the refusal must have reached the completion during the call
    // itself.
    EXPECT_THAT(completed, ElementsAre("one too many: Too many alignments are already waiting for the desktop; this "
                                       "one was not started."));
    inner->finish("a");
    inner->finish("b");
    inner->finish("c");
    EXPECT_THAT(inner->started, ElementsAre("running", "first waiting", "second waiting"));
    // One refusal plus the three finished runs makes four, so each call was answered exactly once.
    EXPECT_EQ(completed.size(), 4u);
    EXPECT_FALSE(tasks.createTask("missing"));
}

}  // namespace
}  // namespace quorvel::desktops
