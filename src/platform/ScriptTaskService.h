#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel {

// One user script task: a script file from the application's scripts folder.
class ScriptTask {
public:
    // The text the script returned (nothing when it returned none or nothing
    // with a text value) and the error that ended it (nothing on success).
    using Completion =
        std::function<void(std::optional<std::string> result, std::optional<PlatformError> error)>;

    virtual ~ScriptTask() = default;

    // Starts a run of the task. The contract, which the engine's exactly-once
    // answer rests on:
    // - execute never throws. A run that cannot start (no thread to run it
    //   on) is a failed run: its error comes through the completion, which
    //   may then be called before execute returns.
    // - The completion is called exactly once, on a thread of the service's
    //   choosing. The service may copy it, but calls one copy once, and lets
    //   go of every copy it holds after that call, on whatever thread.
    // So a caller that must release what the completion holds on a given
    // thread hands it over inside the call, and lets the copies carry nothing.
    virtual void execute(Completion completion) noexcept = 0;
};

// Tasks are made from a file that is rewritten before every run, and runs may
// overlap. So a task runs the script text its file held when the task was
// created: a later rewrite of the file does not change a task already made.
// A started task is kept alive by the service until its completion was called.
class ScriptTaskService {
public:
    virtual ~ScriptTaskService() = default;
    // A task for the script file at the path, or the reason none can be made.
    virtual Expected<std::shared_ptr<ScriptTask>> createTask(const std::string& scriptPath) = 0;
};

}  // namespace quorvel
