/*
 * Runs a real AlignmentEngine and ScriptInstaller against a fake platform, so a test decides when
 * each script task ends and with what. A test starts an operation with a recording completion,
 * releases the task through finishRun and drains the fake main queue, after which the recorded
 * vectors hold the outcome. TaskOutcome is what goes in; ScriptAnswer or AlignmentResult is what
 * comes out. The stream operators let failure messages and traces show these values as text.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/AlignmentEngine.h"
#include "install/ScriptInstaller.h"
#include "support/FakePlatform.h"

namespace quorvel::test {

using Lines = std::vector<std::string>;

// What a script task reports when the test releases it.
struct TaskOutcome {
    std::optional<std::string> result;
    std::optional<PlatformError> error;

    static TaskOutcome answer(std::string text) { return {std::move(text), std::nullopt}; }
    // Neither field is set: the task ended without an error and without any text, which is not the
    // same as an empty answer.
    static TaskOutcome noResult() { return {}; }
    static TaskOutcome failure(const std::string& message) {
        return {std::nullopt, PlatformError{message, "Error Domain=FakeScript Code=-1728 \"" + message + "\""}};
    }
};

inline std::ostream& operator<<(std::ostream& out, const TaskOutcome& o) {
    if (o.error) return out << "failure \"" << o.error->localizedDescription << "\"";
    if (o.result) return out << "answer \"" << *o.result << "\"";
    return out << "no result";
}

// What runScript handed to its completion.
struct ScriptAnswer {
    bool success;
    std::string output;
    bool operator==(const ScriptAnswer&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ScriptAnswer& a) {
    return out << "(" << (a.success ? "true" : "false") << ", \"" << a.output << "\")";
}

// An engine on the fake platform, its scripts folder granted and present.
struct EngineWorld {
    static constexpr const char* kFolder = "/Users/tester/Library/Application Scripts/com.quorvel.app";

    EngineWorld() {
        // The body runs after every member is built, so the engine already exists when the folder
        // and its bookmark appear.
        fake.files->addDirectory(kFolder);
        grant();
    }

    void grant() {
        fake.defaults->setObject(DefaultsValue(FakeBookmarks::bookmarkFor(kFolder)), ScriptInstaller::bookmarkKey);
    }
    // Only the stored bookmark goes; the folder stays in the fake file system.
    void revoke() { fake.defaults->removeObjectForKey(ScriptInstaller::bookmarkKey); }
    std::string notInstalledText() const { return fake.localizer->localizedString("install.not_installed"); }
    std::optional<std::string> scriptFileText() const { return fake.files->contents(scriptFile); }
    void finishRun(std::size_t index, const TaskOutcome& outcome) {
        fake.scriptTasks->finish(index, outcome.result, outcome.error);
    }

    // Completions that record what they got and whether it came on this thread.
    AlignmentEngine::ScriptCompletion recordAnswer() {
        // Captures this, so the world must outlive any completion still queued.
        return [this](bool success, const std::string& output) {
            answers.push_back({success, output});
            onMainThread.push_back(std::this_thread::get_id() == mainThread);
        };
    }
    AlignmentEngine::ResultCompletion recordResult() {
        return [this](const AlignmentResult& result) {
            results.push_back(result);
            onMainThread.push_back(std::this_thread::get_id() == mainThread);
        };
    }

    FakePlatform fake;
    std::shared_ptr<ScriptInstaller> installer = std::make_shared<ScriptInstaller>(fake.platform());
    AlignmentEngine engine{fake.platform(), installer};
    const std::string scriptFile = std::string(kFolder) + "/quorvel-task.applescript";
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<ScriptAnswer> answers;
    std::vector<AlignmentResult> results;
    // Both recorders append here, so an index matches answers or results only while a test uses
    // one of the two.
    std::vector<bool> onMainThread;
};

class AlignmentEngineFixture : public ::testing::Test, public EngineWorld {};

}  // namespace quorvel::test
