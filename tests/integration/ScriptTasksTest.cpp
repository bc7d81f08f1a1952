// The script task service on the Finder stand-in: its promise when it cannot
// start a run (nothing is thrown, the completion hears of it once, with an
// error), and the read of the front Finder window's folder.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "TempHome.h"
#include "engine/FinderScripts.h"
#include "linux/LinuxScriptTaskService.h"

namespace quorvel::integration {
namespace {

class ScriptTasks : public TempHome {};

TEST_F(ScriptTasks, ARunWithNoThreadToRunOnFailsThroughItsCompletionOnce) {
    const std::string folder = makeFolder("scripts");
    std::ofstream(folder + "/quorvel-task.applescript") << "return 1";
    std::atomic<int> starts = 0;
    LinuxScriptTaskService::Options options;
    options.scriptsDirectory = folder;
    options.startThread = [&](std::function<void()>) -> std::thread {
        ++starts;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    LinuxScriptTaskService service(options);
    auto task = service.createTask(folder + "/quorvel-task.applescript");
    ASSERT_TRUE(task) << task.error().localizedDescription;

    int calls = 0;
    std::optional<PlatformError> error;
    std::optional<std::string> result;
    const auto caller = std::this_thread::get_id();
    std::thread::id calledOn;
    (*task)->execute([&](std::optional<std::string> r, std::optional<PlatformError> e) {
        ++calls;
        result = std::move(r);
        error = std::move(e);
        calledOn = std::this_thread::get_id();
    });
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, caller);  // inside execute: there was no other thread
    EXPECT_EQ(result, std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription.rfind("The script could not be started: ", 0), 0u)
        << error->localizedDescription;
    EXPECT_NE(error->localizedDescription.find(
                  std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what()),
              std::string::npos);
}

// The timer reads which folder the front-window script would align: that
// of "front Finder window", with its trailing "/"; "" without a window.
TEST_F(ScriptTasks, TheFrontWindowPathScriptReadsTheFolderOfTheFrontFinderWindow) {
    const std::string folder = makeFolder("scripts");
    const std::string older = makeFolder("older");
    const std::string front = makeFolder("front");
    LinuxScriptTaskService::Options options;
    options.scriptsDirectory = folder;
    options.places = {path("state"), makeFolder("Desktop")};
    options.sleeper = [](double) {};
    LinuxScriptTaskService service(options);
    const auto run = [&](const std::string& script) {
        std::ofstream(folder + "/quorvel-task.applescript", std::ios::trunc) << script;
        auto task = service.createTask(folder + "/quorvel-task.applescript");
        EXPECT_TRUE(task);
        std::promise<std::pair<std::optional<std::string>, std::optional<PlatformError>>> done;
        (*task)->execute([&](std::optional<std::string> result, std::optional<PlatformError> error) {
            done.set_value({std::move(result), std::move(error)});
        });
        auto [result, error] = done.get_future().get();
        EXPECT_FALSE(error) << error->localizedDescription;
        return result.value_or("(none)");
    };

    EXPECT_EQ(run(FinderScripts::frontWindowPathScript()), "");
    for (const std::string& opened : {older, front}) {
        run("tell application \"Finder\" to open (POSIX file \"" + opened + "\" as alias)");
    }
    EXPECT_EQ(run(FinderScripts::frontWindowPathScript()), front + "/");
}

}  // namespace
}  // namespace quorvel::integration
