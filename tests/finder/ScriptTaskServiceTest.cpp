// The script host the app runs its scripts through.

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "FinderTestSupport.h"
#include "engine/FinderScripts.h"
#include "finder/FinderSession.h"
#include "linux/LinuxScriptTaskService.h"
#include "linux/LinuxWorkspace.h"
#include "xdg/XdgPaths.h"

namespace quorvel::finder::test {
namespace {

// Runs script files through LinuxScriptTaskService: a test writes a file into the scripts folder,
// creates a task from it, executes the task and waits for the callback. The fixture builds the
// service on temporary folders with a sleeper that records delays instead of waiting. Its execute
// helper turns the asynchronous answer into one value that also tells which thread gave it.
// Closing the service joins its threads, so answers and delays are counted only after that. Some
// tests put in a service with a host or sleeper of their own, and the last one checks the folders
// that come from the environment.
struct Completed {
    std::optional<std::string> result;
    std::optional<PlatformError> error;
    std::thread::id thread;
};

class ScriptHostService : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // Without this folder createTask refuses the script, as NothingRunsWithoutTheScriptsFolder
        // checks.
        makeFolder("home/.local/share/quorvel/Application Scripts");
        makeService();
    }

    // Replaces the current service, if there is one. With no openHost the scripts work on the
    // Finder whose state is kept under places(), which the first test reads back through a
    // FinderSession.
    void makeService(ScriptHostFactory openHost = {}) {
        LinuxScriptTaskService::Options options;
        options.openHost = std::move(openHost);
        options.scriptsDirectory = scriptsFolder();
        options.places = places();
        options.sleeper = [this](double seconds) {
            // The sleeper is called while a script runs on a worker, so the list needs the lock.
            // Tests read it without the lock, but only after execute has closed the service.
            std::lock_guard lock(mutex_);
            delays.push_back(seconds);
        };
        service = std::make_unique<LinuxScriptTaskService>(std::move(options));
    }

    void TearDown() override {
        // Members are destroyed in reverse order, so mutex_ and delays would go before service.
        // Closing it here means that no worker can still call the sleeper, which uses both, and
        // that none is running when the base class tears down.
        service.reset();
        TempHome::TearDown();
    }

    std::string writeScript(const std::string& name, const std::string& text) {
        const std::string file = scriptsFolder() + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a task can read it. Binary mode keeps line breaks as they are given,
        // and a file of the same name is overwritten.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Executes the task and waits for its one completion; then closes the
    // service, so that a second call would have been seen.
    Completed execute(const std::shared_ptr<ScriptTask>& task) {
        // The callback holds this promise by reference. That works because the function waits for
        // the answer and then joins the workers before the promise goes out of scope.
        std::promise<Completed> done;
        task->execute([&](std::optional<std::string> result, std::optional<PlatformError> error) {
            ++calls;
            // A promise takes one value and throws on a second, so a further call is only counted
            // here and reported by the check below.
            if (calls == 1) done.set_value({std::move(result), std::move(error), std::this_thread::get_id()});
        });
        Completed completed = done.get_future().get();
        service.reset();
        EXPECT_EQ(calls.load(), 1);
        return completed;
    }

    std::unique_ptr<LinuxScriptTaskService> service;
    std::vector<double> delays;
    // Counts over the whole test, not per task. Since execute also leaves no service behind, a
    // test that uses it again must first call makeService and set this to 0.
    std::atomic<int> calls{0};

private:
    std::mutex mutex_;
};

TEST_F(ScriptHostService, RunsAScriptOnAWorkerAndKeepsWhatItDid) {
    // b.txt holds two bytes and a.txt one. By size, largest first, the order is b, a; by name it
    // would be a, b, so the two arrangements can't be confused.
    makeFile("proj/b.txt", "bb");
    makeFile("proj/a.txt", "a");
    const auto task = service->createTask(writeScript("quorvel-task.applescript",
                                                      FinderScripts::openFolderScript(path("proj"), "size")));
    ASSERT_TRUE(task) << task.error().localizedDescription;
    const Completed completed = execute(*task);
    EXPECT_NE(completed.thread, std::this_thread::get_id());
    EXPECT_FALSE(completed.error);
    EXPECT_EQ(completed.result, "OK");
    EXPECT_EQ(delays, std::vector<double>{1.0});

    // Both checks read the stored state afresh after the service is closed, so they see what the
    // script saved and not what a worker still had in memory.
    EXPECT_EQ(LinuxWorkspace(places()).frontmostApplicationBundleIdentifier(), kFinderBundleId);
    auto session = FinderSession::open(places(), {}, {});
    ASSERT_TRUE(session);
    const FinderModel& model = (*session)->finder();
    ASSERT_EQ(model.windows().size(), 1u);
    EXPECT_EQ(model.windows()[0].view.arrangement, ArrangeBy::size);
    EXPECT_EQ(namesOf(*model.iconGrid(model.windows()[0].id)), (std::vector<std::string>{"b.txt", "a.txt"}));
}

TEST_F(ScriptHostService, WithARealDesktopsHostTheScriptRunsThereAndTheStandInIsLeftAlone) {
    const std::string folder = makeFolder("proj");
    makeService([folder]() -> Expected<std::unique_ptr<ScriptHost>> {
        auto host = std::make_unique<MemoryHost>(folder);
        // EXPECT, because ASSERT returns without a value and would not compile in a lambda that
        // has to return one.
        EXPECT_TRUE(host->model.openFolder(folder));
        return std::unique_ptr<ScriptHost>(std::move(host));
    });
    const auto task = service->createTask(
        writeScript("count.applescript", "tell application \"Finder\" to return count of Finder windows"));
    ASSERT_TRUE(task);
    const Completed completed = execute(*task);
    EXPECT_FALSE(completed.error);
    // The one window is the one the factory opened, so the script was run by that host.
    EXPECT_EQ(completed.result, "1");
    EXPECT_FALSE(std::filesystem::exists(places().stateDirectory + "/finder-state.json"));

    makeService([]() -> Expected<std::unique_ptr<ScriptHost>> {
        return PlatformError::withMessage("Can't reach the X display");
    });
    const auto refused = service->createTask(writeScript("count.applescript", "return 1"));
    // Creating the task succeeds even though no host can be opened; the refusal arrives as the
    // error of the run.
    ASSERT_TRUE(refused);
    calls = 0;
    const Completed failed = execute(*refused);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->localizedDescription, "Can't reach the X display");
}

TEST_F(ScriptHostService, ATaskRunsTheTextItsFileHeldWhenItWasCreated) {
    const std::string file = writeScript("quorvel-task.applescript", "return \"first\"");
    const auto task = service->createTask(file);
    ASSERT_TRUE(task);
    // Overwrites the file between createTask and execute. An answer of "second" would mean that
    // the text was read only when the task ran.
    writeScript("quorvel-task.applescript", "return \"second\"");
    EXPECT_EQ(execute(*task).result, "first");
}

// Threads are kept for later runs, but a run never waits for another: one
// that is waiting in a delay does not hold up the next, and every run is
// answered exactly once, also when many follow each other.
TEST_F(ScriptHostService, RunsOverlapAndEachIsAnsweredOnce) {
    std::promise<void> secondAnswered;
    // Shared, because the sleeper keeps its own copy and a plain future can't be copied.
    std::shared_future<void> released = secondAnswered.get_future().share();
    LinuxScriptTaskService::Options options;
    options.scriptsDirectory = scriptsFolder();
    options.places = places();
    // The first script's delay ends only once the second script has been answered. If runs were
    // queued one behind the other, the second would never start and the test would hang instead of
    // failing.
    options.sleeper = [released](double) { released.wait(); };
    service = std::make_unique<LinuxScriptTaskService>(std::move(options));

    const auto waiting = service->createTask(writeScript("one.applescript", "delay 5\nreturn \"one\""));
    const auto quick = service->createTask(writeScript("two.applescript", "return \"two\""));
    ASSERT_TRUE(waiting && quick);
    std::promise<std::optional<std::string>> first;
    (*waiting)->execute([&](std::optional<std::string> result, std::optional<PlatformError>) { first.set_value(result); });
    std::promise<std::optional<std::string>> second;
    (*quick)->execute([&](std::optional<std::string> result, std::optional<PlatformError>) {
        second.set_value(result);
        secondAnswered.set_value();
    });
    EXPECT_EQ(second.get_future().get(), "two");
    EXPECT_EQ(first.get_future().get(), "one");

    std::atomic<int> answers{0};
    // The same task is executed once more in each pass, 21 times with the run above, so a task is
    // not used up by running.
    for (int i = 0; i < 20; ++i) {
        std::promise<void> answered;
        (*quick)->execute([&](std::optional<std::string> result, std::optional<PlatformError> error) {
            EXPECT_EQ(result, "two");
            EXPECT_FALSE(error);
            ++answers;
            answered.set_value();
        });
        answered.get_future().get();
    }
    service.reset();  // joins every thread
    EXPECT_EQ(answers.load(), 20);
}

TEST_F(ScriptHostService, ScriptErrorsComeBackAsTheTasksError) {
    struct Case {
        std::string script;
        std::string message;
    } cases[] = {
        {"tell application \"Finder\"\n    set x to (\nend tell", "Syntax error on line 2"},
        {"set p to \"/\"\nset p to text 1 thru -2 of p", "Error on line 2: Can't get text 1 thru -2 of \"/\"."},
        {FinderScripts::openFolderScript(path("missing"), "name"), "Error on line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // execute closed the service of the previous row, so each row needs a new one.
        makeService();
        calls = 0;
        const auto task = service->createTask(writeScript("quorvel-task.applescript", c.script));
        ASSERT_TRUE(task);
        const Completed completed = execute(*task);
        ASSERT_TRUE(completed.error);
        // The full form names the line; the message for the user gives the reason alone.
        EXPECT_EQ(completed.error->description.rfind(c.message, 0), 0u) << completed.error->description;
        const std::string& reason = completed.error->localizedDescription;
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find(" on line "), std::string::npos) << reason;
        EXPECT_EQ(completed.error->description.substr(completed.error->description.size() - reason.size()), reason);
        EXPECT_FALSE(completed.result);
    }
}

TEST_F(ScriptHostService, RefusesEveryFileOutsideTheScriptsFolder) {
    // Five steps up from the scripts folder (Application Scripts, quorvel, share, .local, home)
    // lead to the folder that holds this file. The paths with ".." below therefore name a file
    // that exists, and are refused for where it is, not because it is missing.
    const std::string outside = makeFile("outside.applescript", "return \"escaped\"");
    makeFolder("home/.local/share/quorvel/Application Scripts/sub");
    // One link leads outside by itself and the other is a folder on the way, so both the last part
    // of a path and the parts before it are covered.
    ASSERT_EQ(::symlink(outside.c_str(), (scriptsFolder() + "/link.applescript").c_str()), 0);
    ASSERT_EQ(::symlink(root().c_str(), (scriptsFolder() + "/up").c_str()), 0);
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {outside, "is not inside the Application Scripts folder"},
        {scriptsFolder() + "/../../../../../outside.applescript", "is not inside the Application Scripts folder"},
        {scriptsFolder() + "/sub/../../Application Scripts/../../../../../outside.applescript", "is not inside"},
        {scriptsFolder() + "/link.applescript", "is not inside the Application Scripts folder"},
        {scriptsFolder() + "/up/outside.applescript", "is not inside the Application Scripts folder"},
        {scriptsFolder() + "/missing.applescript", "can't be opened"},
        {scriptsFolder() + "/sub", "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto task = service->createTask(c.path);
        ASSERT_FALSE(task);
        EXPECT_NE(task.error().localizedDescription.find(c.message), std::string::npos)
            << task.error().localizedDescription;
    }
    // A link that stays inside the folder is fine.
    writeScript("real.applescript", "return \"inside\"");
    ASSERT_EQ(::symlink("real.applescript", (scriptsFolder() + "/alias.applescript").c_str()), 0);
    // The ".." steps out of sub and is still inside the scripts folder. What counts is where a
    // path leads, not whether it contains ".." or a link.
    const auto task = service->createTask(scriptsFolder() + "/sub/../alias.applescript");
    ASSERT_TRUE(task) << task.error().localizedDescription;
    EXPECT_EQ(execute(*task).result, "inside");
}

TEST_F(ScriptHostService, NothingRunsWithoutTheScriptsFolder) {
    // The service was built while the folder still existed, so createTask can't rely on what was
    // there at construction.
    std::filesystem::remove_all(scriptsFolder());
    const auto task = service->createTask(scriptsFolder() + "/quorvel-task.applescript");
    ASSERT_FALSE(task);
    EXPECT_NE(task.error().localizedDescription.find("Application Scripts folder"), std::string::npos);
}

class XdgPlaces : public TempHome {};

TEST_F(XdgPlaces, ComeFromTheEnvironmentAndIgnoreRelativeValues) {
    EXPECT_EQ(xdg::applicationScriptsDirectory(), scriptsFolder());
    EXPECT_EQ(xdg::stateDirectory(), places().stateDirectory);
    EXPECT_EQ(xdg::desktopDirectory(), desktop());
    EXPECT_EQ(LinuxScriptTaskService::defaultOptions().scriptsDirectory, scriptsFolder());

    ::setenv("XDG_DATA_HOME", "relative/share", 1);
    ::setenv("XDG_STATE_HOME", "", 1);
    ::unsetenv("XDG_DESKTOP_DIR");
    // With XDG_DESKTOP_DIR unset, this file decides where the desktop is, and the $HOME in it is
    // replaced by the home folder.
    makeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // A relative XDG_DATA_HOME and an empty XDG_STATE_HOME both count as unset, so the defaults
    // under the home folder apply.
    EXPECT_EQ(xdg::applicationScriptsDirectory(), path("home/.local/share/quorvel/Application Scripts"));
    EXPECT_EQ(xdg::stateDirectory(), path("home/.local/state/quorvel"));
    EXPECT_EQ(xdg::desktopDirectory(), path("home/Schreibtisch"));
    std::filesystem::remove(path("home/.config/user-dirs.dirs"));
    // With neither the variable nor the file, Desktop in the home folder is what remains.
    EXPECT_EQ(xdg::desktopDirectory(), path("home/Desktop"));
}

}  // namespace
}  // namespace quorvel::finder::test
