#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "finder/FinderSession.h"
#include "finder/FinderStateFile.h"
#include "platform/ScriptTaskService.h"

namespace quorvel {

// User script tasks on Linux: the script runs in the Finder stand-in, or
// against a real desktop when the options name a host for it. Only
// files inside the Application Scripts folder may run, as with the real
// service; a task reads its file when it is created and runs that text.
// Each execution runs on a worker thread of its own and calls the completion
// there, once, after Finder has been saved and let go. A run for which no
// thread can be had fails through its completion, inside execute: nothing
// is thrown.
class LinuxScriptTaskService final : public ScriptTaskService {
public:
    struct Options {
        std::string scriptsDirectory;
        finder::FinderPlaces places;
        finder::Sleeper sleeper = finder::realSleeper();
        finder::Report report;  // where a set-aside state file is reported; stderr when empty
        finder::ScriptHostFactory openHost;  // a real desktop's Finder; the stand-in when empty
        // Makes a worker thread; a std::thread when empty. It throws, as
        // std::thread does, when the system has no thread to give.
        std::function<std::thread(std::function<void()>)> startThread;
    };

    // The places of this user's XDG directories, read now.
    static Options defaultOptions();

    explicit LinuxScriptTaskService(Options options = defaultOptions());
    // Waits for scripts still running.
    ~LinuxScriptTaskService() override;

    Expected<std::shared_ptr<ScriptTask>> createTask(const std::string& scriptPath) override;

    class Workers;

private:
    class Task;

    std::shared_ptr<const Options> options_;
    std::shared_ptr<Workers> workers_;
};

}  // namespace quorvel
