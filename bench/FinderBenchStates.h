// Finder states for the stand-in's benchmarks: folders of many files under
// one scratch folder, windows showing them arranged by the real align script,
// and scripts run through a session the way the app runs them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "engine/FinderScripts.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"

namespace quorvel::bench {

// Folders of empty files, made on first use and shared by every state of
// the run: folders(100, 10000) are the same 100 folders wherever asked.
class FolderStock {
public:
    std::vector<std::string> folders(int count, int filesEach) {
        std::vector<std::string>& made = made_[filesEach];
        while (static_cast<int>(made.size()) < count) {
            const std::string folder = scratch_.path() + "/" + std::to_string(filesEach) + " files " +
                                       std::to_string(made.size());
            makeFolderOfEmptyFiles(folder, filesEach);
            made.push_back(folder);
        }
        return {made.begin(), made.begin() + count};
    }

    // A fresh, empty state directory with its own desktop folder.
    finder::FinderPlaces newPlaces() {
        const std::string root = scratch_.path() + "/state " + std::to_string(states_++);
        std::filesystem::create_directories(root + "/Desktop");
        return {root + "/finder", root + "/Desktop"};
    }

private:
    ScratchFolder scratch_;
    std::map<int, std::vector<std::string>> made_;
    int states_ = 0;
};

inline FolderStock& folderStock() {
    static FolderStock stock;
    return stock;
}

// Opens and commits a session as the app's script tasks do; answers the
// script's result, or "error: ..." when something failed.
inline std::string runAsTheAppDoes(const finder::FinderPlaces& places, const std::string& script) {
    auto session = finder::FinderSession::open(places, {}, {});
    if (!session) return "error: " + session.error().description;
    const finder::ScriptOutcome outcome = finder::runScript(script, **session, finder::kBoundedRun);
    if (const auto saved = (*session)->commit()) return "error: " + saved->description;
    if (outcome.error) return "error: " + outcome.error->describe();
    return outcome.result.value_or("");
}

// Makes the state hold one window per folder, each arranged by name with the
// align script when it was in front, the last folder's window in front, and
// Finder frontmost. One session builds it all and writes it once.
inline bool arrangeWindows(const finder::FinderPlaces& places, const std::vector<std::string>& folders) {
    auto session = finder::FinderSession::open(places, {}, {});
    if (!session) return false;
    finder::FinderModel& model = (*session)->finder();
    model.closeAllWindows();
    const std::string align = FinderScripts::frontWindowScript("name");
    for (const std::string& folder : folders) {
        if (!model.openFolder(folder)) return false;
        if (finder::runScript(align, **session).result != "OK") return false;
    }
    model.activateFinder();
    return !(*session)->commit();
}

}  // namespace quorvel::bench
