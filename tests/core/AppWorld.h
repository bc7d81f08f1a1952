/*
 * Builds the application over a fake platform and gives tests short verbs for it. A test sets up
 * the grant and settings, calls launch, moves the fake main queue's clock or acts as the user, and
 * ends the scripts by index, in the order they started. Tasks wait until answer or fail releases
 * them. Runs are read back in words, since describeScript rebuilds the possible scripts and looks
 * for an equal one.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/AlignmentEngine.h"
#include "engine/FinderScripts.h"
#include "hotkey/HotKeyManager.h"
#include "install/ScriptInstaller.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel::test {

// The whole application on the fake platform: the real settings, engine,
// installer, menu and hot-key manager, with script tasks the test answers.
struct AppWorld {
    static constexpr const char* kScriptsFolder = "/Users/tester/Library/Application Scripts/com.quorvel.app";

    // The folder exists but is not granted; a test that wants alignments to run calls grant()
    // first.
    AppWorld() { fake.files->addDirectory(kScriptsFolder); }

    void grant() {
        fake.defaults->setObject(DefaultsValue(FakeBookmarks::bookmarkFor(kScriptsFolder)), ScriptInstaller::bookmarkKey);
    }
    // Tells only that some bookmark is stored, not which folder it names.
    bool granted() const { return fake.defaults->objectForKey(ScriptInstaller::bookmarkKey).has_value(); }
    void launch() { app->applicationDidFinishLaunching(); }

    // A favourite slot whose folder exists.
    void addFavorite(int slot, const std::string& path, const std::string& name) {
        // openAndAlignFolder answers folderNotFound for a path that does not exist, so the slot
        // needs its folder.
        fake.files->addDirectory(path);
        settings.setFavoriteFolder(slot, path, name);
    }

    std::size_t runs() const { return fake.scriptTasks->runCount(); }
    // What run i does, in words: "desktop name", "windowPaths", "openFolder /a size", ...
    std::string run(std::size_t i) const { return describeScript(fake.scriptTasks->run(i).scriptText); }
    std::vector<std::string> allRuns() const {
        std::vector<std::string> described;
        for (std::size_t i = 0; i < runs(); ++i) described.push_back(run(i));
        return described;
    }
    void answer(std::size_t i, const std::string& text) {
        fake.scriptTasks->finish(i, text);
        // Draining delivers the completion, so a script it starts is already in runs() when this
        // returns.
        fake.mainQueue->drain();
    }
    void fail(std::size_t i, const std::string& message) {
        fake.scriptTasks->finish(i, std::nullopt, PlatformError{message, "Error: " + message});
        fake.mainQueue->drain();
    }

    // "title | body" of every notification, in order.
    std::vector<std::string> notifications() const {
        std::vector<std::string> shown;
        for (const auto& n : fake.notifications->delivered) shown.push_back(n.title + " | " + n.body);
        return shown;
    }
    std::string L(const std::string& key) const { return fake.localizer->localizedString(key); }
    std::vector<std::string> log() const { return fake.log->lines(); }

    // Compares with the scripts rebuilt for each sort type and falls back to "unknown script", so
    // a script that names sorts per folder has to be compared by its text.
    static std::string describeScript(const std::string& script) {
        using namespace FinderScripts;
        if (script == windowPathsScript()) return "windowPaths";
        if (script == frontWindowPathScript()) return "frontWindowPath";
        for (const SortType s : SortType::allCases()) {
            const std::string term = arrangementTerm(s);
            const std::string raw(s.rawValue());
            if (script == frontWindowScript(term)) return "frontWindow " + raw;
            if (script == frontWindowOrDesktopScript(term)) return "frontWindowOrDesktop " + raw;
            if (script == desktopScript(term)) return "desktop " + raw;
            if (script == everythingScript(term)) return "everything " + raw;
            std::smatch match;
            // The pattern only finds a candidate path; the rebuilt script must then equal the
            // whole text. For a script that opens "/fav/one" with the term name, match[1] is
            // /fav/one and the result is "openFolder /fav/one name". The search has to stand
            // first, because match[1] is filled by it.
            if (std::regex_search(script, match, std::regex("open \\(POSIX file \"([^\"]*)\" as alias\\)")) &&
                script == openFolderScript(match[1].str(), term)) {
                return "openFolder " + match[1].str() + " " + raw;
            }
            if (std::regex_search(script, match, std::regex("if winPath is \"([^\"]*)\" then")) &&
                script == openedFolderScript(match[1].str(), term)) {
                return "openedFolder " + match[1].str() + " " + raw;
            }
        }
        return "unknown script";
    }

    // Each member takes what it needs from those above it, so this order must stay.
    FakePlatform fake;
    Settings settings{fake.platform()};
    std::shared_ptr<ScriptInstaller> installer = std::make_shared<ScriptInstaller>(fake.platform());
    HotKeyManager hotKeyManager{fake.platform(), settings};
    std::shared_ptr<AlignmentEngine> engine = std::make_shared<AlignmentEngine>(fake.platform(), installer);
    std::shared_ptr<AppDelegate> app =
        std::make_shared<AppDelegate>(fake.platform(), settings, *installer, hotKeyManager, engine);
};

class AppTest : public ::testing::Test, public AppWorld {};

}  // namespace quorvel::test
