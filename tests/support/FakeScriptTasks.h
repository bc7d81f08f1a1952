#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScriptTaskService.h"
#include "support/FakeFileSystem.h"

namespace quorvel::test {

// Script tasks whose completions the test releases, in any order and from
// any thread. A task takes its file's text from the fake file system when it
// is created, as the service promises; creating a task for a missing file fails.
class FakeScriptTasks : public ScriptTaskService {
public:
    // One executed task.
    struct Run {
        std::string scriptPath;
        std::string scriptText;  // the file's text when the task was created
        bool released = false;   // its completion was called
    };

    explicit FakeScriptTasks(std::shared_ptr<FakeFileSystem> files) : files_(std::move(files)) {}

    Expected<std::shared_ptr<ScriptTask>> createTask(const std::string& scriptPath) override;

    // What the test arranges.
    std::optional<PlatformError> creationFailure;   // createTask fails with it while set
    // execute calls back at once, inside the call, with it: as a service does
    // that cannot start the run
    std::optional<PlatformError> executionFailure;

    // What the test reads and releases. Runs are counted in the order executed.
    int createdCount() const;
    std::size_t runCount() const;
    Run run(std::size_t index) const;
    // Calls the run's completion with a result text (nothing: no result) or an error.
    void finish(std::size_t index, std::optional<std::string> result,
                std::optional<PlatformError> error = std::nullopt);
    // The same, from a thread of its own that has ended when this returns.
    void finishFromOtherThread(std::size_t index, std::optional<std::string> result,
                               std::optional<PlatformError> error = std::nullopt);

    // The real service's order: the completion is called on a worker thread,
    // `meanwhile` runs on this thread (typically the main queue taking the
    // answer), and only then does the worker let go of the completion and of
    // a copy of it that it kept.
    void finishOnWorkerReleasingAfter(std::size_t index, std::optional<std::string> result,
                                      const std::function<void()>& meanwhile);

private:
    class Task;
    struct Record {
        Run run;
        ScriptTask::Completion completion;
    };

    void execute(const std::string& scriptPath, const std::string& scriptText, ScriptTask::Completion completion);
    ScriptTask::Completion takeCompletion(std::size_t index);

    std::shared_ptr<FakeFileSystem> files_;
    mutable std::mutex mutex_;
    int created_ = 0;
    std::vector<Record> records_;
};

}  // namespace quorvel::test
