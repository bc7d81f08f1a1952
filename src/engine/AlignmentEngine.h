#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/AlignmentResult.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "settings/SortType.h"

namespace quorvel {

class ScriptInstaller;

// The one place that makes Finder do work: each operation builds a Finder
// script, runs it from the scripts folder as a user script task and turns the
// answer into a result. Every completion is called exactly once, always on a
// later turn of the main queue, never from inside the call, failures included.
// Calls may overlap; the engine keeps no state between them.
class AlignmentEngine {
public:
    // Success flag and output: the script's answer, or a message for the user.
    using ScriptCompletion = std::function<void(bool success, const std::string& output)>;
    using ResultCompletion = std::function<void(const AlignmentResult& result)>;
    using SuccessCompletion = std::function<void(bool success)>;
    using PathsCompletion = std::function<void(const std::vector<std::string>& paths)>;
    // The result and the sort type the window was aligned by.
    using SortedResultCompletion = std::function<void(const AlignmentResult& result, SortType sortType)>;
    // The sort type for the folder a window shows; nothing when it shows none.
    using SortChooser = std::function<SortType(const std::optional<std::string>& folderPath)>;
    enum class FrontWindowTarget { window, windowOrDesktop };

    static constexpr const char* scriptFileName = "quorvel-task.applescript";

    AlignmentEngine(Platform platform, std::shared_ptr<ScriptInstaller> installer);

    // Writes the script into the scripts folder and runs it as a task.
    void runScript(const std::string& script, ScriptCompletion completion);

    void alignFrontWindow(ResultCompletion completion);
    // `desktopAligned` when Finder had no window and the desktop was aligned.
    void alignFrontWindowOrDesktop(ResultCompletion completion);
    // The front window (or, for windowOrDesktop, the desktop when there is no
    // window) aligned by the sort type chosen for the folder that "front
    // Finder window" shows: that folder is read first, then aligned. Without
    // the scripts folder nothing is read, and the alignment fails as it
    // would on its own.
    void alignFrontWindowByItsFolder(FrontWindowTarget target, SortChooser sortFor,
                                     SortedResultCompletion completion);
    void alignDesktop(ResultCompletion completion);
    void alignEverything(ResultCompletion completion);
    // As alignEverything, except that a window on one of the given folders
    // is aligned by that folder's sort type. A folder whose path is not
    // UTF-8 cannot be named in the script; its windows take the global sort.
    void alignEverythingByFolder(const std::vector<std::pair<std::string, SortType>>& folderSorts,
                                 ResultCompletion completion);
    // Opens the folder in Finder and aligns its window. Without a sort type,
    // the stored global one is used. `folderNotFound` when nothing is there.
    void openAndAlignFolder(const std::string& path, std::optional<SortType> sortType,
                            ResultCompletion completion);
    // Aligns the window already showing the folder, if any; false only when
    // the run failed.
    void alignOpenedFolder(const std::string& path, SortType sortType, SuccessCompletion completion);
    // The folder paths of Finder's readable windows, front first; empty when
    // the query failed.
    void finderWindowPaths(PathsCompletion completion);

    std::string downloadsPath() const;
    std::string documentsPath() const;

private:
    // The scripts folder of one run: looked up already (then its access was
    // started, or it is none), or to be looked up when the run starts.
    struct ScriptsFolder {
        bool lookedUp = false;
        std::optional<std::string> path;
    };
    void runScriptIn(ScriptsFolder folder, const std::string& script, ScriptCompletion completion);
    void alignFrontWindowIn(ScriptsFolder folder, ResultCompletion completion, std::optional<SortType> sortType);
    void alignFrontWindowOrDesktopIn(ScriptsFolder folder, ResultCompletion completion,
                                     std::optional<SortType> sortType);
    void alignFrontWindowTargetIn(ScriptsFolder folder, FrontWindowTarget target, SortType sortType,
                                  SortedResultCompletion completion);
    // Runs an everything script: the log lines and the result are the same
    // whichever windows it gives a sort of their own.
    void alignEverythingWith(const std::string& term, const std::string& script, ResultCompletion completion);
    std::string userDirectoryPath(StandardDirectory directory, const std::string& fallbackSuffix) const;
    std::string currentTerm() const;
    std::string termFor(std::optional<SortType> sortType) const;

    Platform platform_;
    std::shared_ptr<ScriptInstaller> installer_;
};

}  // namespace quorvel
