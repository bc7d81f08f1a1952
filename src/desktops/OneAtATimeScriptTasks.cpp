/*
 * Wraps each task of an inner service so that executing it goes through one shared record of
 * turns. A run either starts at once or joins the queue, and the callback that ends one run starts
 * the next. Tasks from the same service hold the same record by shared pointer, so it outlives the
 * service while a task or a run still needs it.
 */
#include "desktops/OneAtATimeScriptTasks.h"

#include <deque>
#include <mutex>
#include <utility>

namespace quorvel::desktops {

// Whose turn it is: whether a run is under way, and the runs waiting.
struct OneAtATimeScriptTasks::Turns {
    struct Run {
        std::shared_ptr<ScriptTask> task;
        ScriptTask::Completion completion;
    };

    std::mutex mutex;
    bool running = false;
    std::deque<Run> waiting;
    std::size_t mostWaiting = 0;

    // Runs it now when no run is under way, else queues it; false when the queue is full.
    static bool take(const std::shared_ptr<Turns>& turns, Run run) {
        {
            // The lock covers only the decision. It is released before start, because a task that
            // completes inside execute locks this non-recursive mutex again.
            std::lock_guard guard(turns->mutex);
            if (turns->running) {
                // With a limit of 8, one run is under way and eight wait, so a tenth is refused.
                if (turns->waiting.size() >= turns->mostWaiting) return false;
                turns->waiting.push_back(std::move(run));
                return true;
            }
            turns->running = true;
        }
        start(turns, std::move(run));
        return true;
    }

    static void start(const std::shared_ptr<Turns>& turns, Run run) {
        ScriptTask::Completion completion = std::move(run.completion);
        std::shared_ptr<ScriptTask> task = std::move(run.task);
        task->execute([turns, completion = std::move(completion)](std::optional<std::string> result,
                                                                   std::optional<PlatformError> error) {
            // Called without the lock and before the turn is given up, so a run requested from
            // inside it queues behind those already waiting.
            completion(std::move(result), std::move(error));
            Run next;
            {
                std::lock_guard guard(turns->mutex);
                if (turns->waiting.empty()) {
                    // Cleared under the same lock as the empty check; otherwise a run could be
                    // queued in between and never be started.
                    turns->running = false;
                    return;
                }
                next = std::move(turns->waiting.front());
                turns->waiting.pop_front();
            }
            start(turns, std::move(next));
        });
    }
};

namespace {

class QueuedTask final : public ScriptTask {
public:
    QueuedTask(std::shared_ptr<ScriptTask> inner, std::shared_ptr<OneAtATimeScriptTasks::Turns> turns)
        : inner_(std::move(inner)), turns_(std::move(turns)) {}

    void execute(Completion completion) noexcept override {
        // The completion is copied into the run, so it is still usable for the refusal below.
        if (OneAtATimeScriptTasks::Turns::take(turns_, {inner_, completion})) return;
        completion(std::nullopt, PlatformError::withMessage(
                                     "Too many alignments are already waiting for the desktop; this one was not "
                                     "started."));
    }

private:
    std::shared_ptr<ScriptTask> inner_;
    std::shared_ptr<OneAtATimeScriptTasks::Turns> turns_;
};

}  // namespace

OneAtATimeScriptTasks::OneAtATimeScriptTasks(std::shared_ptr<ScriptTaskService> inner, std::size_t waiting)
    : inner_(std::move(inner)), turns_(std::make_shared<Turns>()) {
    turns_->mostWaiting = waiting;
}

Expected<std::shared_ptr<ScriptTask>> OneAtATimeScriptTasks::createTask(const std::string& scriptPath) {
    auto task = inner_->createTask(scriptPath);
    if (!task) return task.error();
    return std::shared_ptr<ScriptTask>(std::make_shared<QueuedTask>(std::move(*task), turns_));
}

}  // namespace quorvel::desktops
