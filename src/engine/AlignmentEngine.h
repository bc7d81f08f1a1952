#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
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

    static constexpr const char* scriptFileName = "quorvel-task.applescript";

    AlignmentEngine(Platform platform, std::shared_ptr<ScriptInstaller> installer);

    // Writes the script into the scripts folder and runs it as a task.
    void runScript(const std::string& script, ScriptCompletion completion);

    // Without a sort type, the stored global one is used.
    void alignFrontWindow(ResultCompletion completion, std::optional<SortType> sortType = std::nullopt);
    // `desktopAligned` when Finder had no window and the desktop was aligned.
    void alignFrontWindowOrDesktop(ResultCompletion completion, std::optional<SortType> sortType = std::nullopt);
    void alignDesktop(ResultCompletion completion);
    void alignEverything(ResultCompletion completion);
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
    std::string userDirectoryPath(StandardDirectory directory, const std::string& fallbackSuffix) const;
    std::string currentTerm() const;
    std::string termFor(std::optional<SortType> sortType) const;

    Platform platform_;
    std::shared_ptr<ScriptInstaller> installer_;
};

}  // namespace quorvel
