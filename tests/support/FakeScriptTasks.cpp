/*
 * Lets a test stand in for the script service: createTask hands out a task holding the file's
 * text, executing that task appends a record with its completion, and the finish methods later
 * take that completion out by index and call it. The mutex guards the count and the records but is
 * not held while a completion runs, so a completion may call back into the fake. An index is a
 * run's place in the order of execution, not of creation.
 */
#include "support/FakeScriptTasks.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <utility>

namespace quorvel::test {

// Keeps a plain reference to the fake, so the fake must outlive its tasks.
class FakeScriptTasks::Task : public ScriptTask {
public:
    Task(FakeScriptTasks& service, std::string path, std::string text)
        : service_(service), path_(std::move(path)), text_(std::move(text)) {}

    void execute(Completion completion) noexcept override {
        if (executed_) {
            // A second call fails the test and drops its completion uncalled, adding no record.
            ADD_FAILURE() << "a script task was executed twice";
            return;
        }
        executed_ = true;
        service_.execute(path_, text_, std::move(completion));
    }

private:
    FakeScriptTasks& service_;
    std::string path_;
    std::string text_;
    bool executed_ = false;
};

Expected<std::shared_ptr<ScriptTask>> FakeScriptTasks::createTask(const std::string& scriptPath) {
    // A set failure wins before the file is looked up, and failed creations are not counted.
    if (creationFailure) return *creationFailure;
    const auto text = files_->contents(scriptPath);
    if (!text) {
        return PlatformError{"The file couldn\u2019t be opened because there is no such file.",
                             "Error Domain=FakeScriptTasks Code=260 path=" + scriptPath};
    }
    std::lock_guard lock(mutex_);
    ++created_;
    return std::shared_ptr<ScriptTask>(std::make_shared<Task>(*this, scriptPath, *text));
}

void FakeScriptTasks::execute(const std::string& scriptPath, const std::string& scriptText,
                              ScriptTask::Completion completion) {
    const auto failure = executionFailure;
    {
        std::lock_guard lock(mutex_);
        // Copied, not moved, since the completion may still be called below. With a failure the
        // run starts out released, so finishing it later throws.
        records_.push_back(Record{Run{scriptPath, scriptText, failure.has_value()}, completion});
    }
    // A service may answer before execute returns; the caller must cope.
    if (failure) completion(std::nullopt, failure);
}

int FakeScriptTasks::createdCount() const {
    std::lock_guard lock(mutex_);
    return created_;
}

std::size_t FakeScriptTasks::runCount() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

FakeScriptTasks::Run FakeScriptTasks::run(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return records_.at(index).run;
}

ScriptTask::Completion FakeScriptTasks::takeCompletion(std::size_t index) {
    std::lock_guard lock(mutex_);
    Record& record = records_.at(index);
    if (record.run.released) throw std::logic_error("a script task's completion was released twice");
    record.run.released = true;
    // Called once, then let go, as the real service does.
    return std::exchange(record.completion, nullptr);
}

void FakeScriptTasks::finish(std::size_t index, std::optional<std::string> result,
                             std::optional<PlatformError> error) {
    takeCompletion(index)(std::move(result), std::move(error));
}

void FakeScriptTasks::finishFromOtherThread(std::size_t index, std::optional<std::string> result,
                                            std::optional<PlatformError> error) {
    // Taken on this thread, so a wrong index throws to the test and not inside the worker, where
    // it would end the program.
    auto completion = takeCompletion(index);
    std::thread worker([&] { completion(std::move(result), std::move(error)); });
    worker.join();
}

void FakeScriptTasks::finishOnWorkerReleasingAfter(std::size_t index, std::optional<std::string> result,
                                                   const std::function<void()>& meanwhile) {
    std::promise<void> called;
    std::promise<void> release;
    // The worker owns the completion, while result and called are borrowed from this frame, which
    // waits in join until the worker ends.
    std::thread worker([completion = takeCompletion(index), &result, &called, releasing = release.get_future()]() mutable {
        // A service may keep copies of the handler; this one keeps two.
        auto copy = completion;
        completion(std::move(result), std::nullopt);
        called.set_value();
        releasing.wait();
        completion = nullptr;  // the worker's copies go here, off the caller's thread
        copy = nullptr;
    });
    // Waits until the completion has returned, so meanwhile runs while the worker still holds both
    // copies.
    called.get_future().wait();
    meanwhile();
    release.set_value();
    worker.join();
}

}  // namespace quorvel::test
