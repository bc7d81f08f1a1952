#include "engine/AlignmentEngine.h"

#include <utility>

#include "engine/FinderScripts.h"
#include "install/ScriptInstaller.h"
#include "platform/BookmarkService.h"
#include "platform/Localizer.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/ScriptTaskService.h"

namespace quorvel {
namespace {

// Ends the folder's security-scoped access when the run leaves runScript:
// right after its task was started, or as soon as a step failed.
class ScopedFolderAccess {
public:
    ScopedFolderAccess(std::shared_ptr<BookmarkService> bookmarks, std::string path)
        : bookmarks_(std::move(bookmarks)), path_(std::move(path)) {}
    ~ScopedFolderAccess() { bookmarks_->stopAccessingSecurityScopedResource(path_); }
    ScopedFolderAccess(const ScopedFolderAccess&) = delete;
    ScopedFolderAccess& operator=(const ScopedFolderAccess&) = delete;

private:
    std::shared_ptr<BookmarkService> bookmarks_;
    std::string path_;
};

std::string appendingPathComponent(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string flagText(bool flag) { return flag ? "true" : "false"; }

std::string resultLine(const std::string& prefix, bool success, const std::string& output) {
    return prefix + "success=" + flagText(success) + ", result=" + output;
}

// Pieces between the "|||" separators, empty ones left out.
std::vector<std::string> splitWindowPaths(const std::string& output) {
    static const std::string separator = "|||";
    std::vector<std::string> paths;
    std::string::size_type start = 0;
    while (start <= output.size()) {
        auto end = output.find(separator, start);
        if (end == std::string::npos) end = output.size();
        if (end > start) paths.push_back(output.substr(start, end - start));
        start = end + separator.size();
    }
    return paths;
}

}  // namespace

AlignmentEngine::AlignmentEngine(Platform platform, std::shared_ptr<ScriptInstaller> installer)
    : platform_(std::move(platform)), installer_(std::move(installer)) {}

void AlignmentEngine::runScript(const std::string& script, ScriptCompletion completion) {
    const auto mainQueue = platform_.mainQueue;
    const auto log = platform_.log;
    // Failures found here still answer on a later turn of the main queue.
    const auto answerLater = [&](bool success, std::string output) {
        mainQueue->async([completion, success, output = std::move(output)] { completion(success, output); });
    };

    const auto folder = installer_->scriptsFolderURL();
    if (!folder) {
        std::string message = platform_.localizer->localizedString("install.not_installed");
        log->log("❌ Scripts folder not installed");
        answerLater(false, std::move(message));
        return;
    }
    const ScopedFolderAccess access(platform_.bookmarks, *folder);

    // Writing and creating the task follow each other with nothing in between:
    // a task keeps the text its file held at creation, so overlapping runs
    // sharing the one file each run their own script.
    const std::string scriptPath = appendingPathComponent(*folder, scriptFileName);
    if (const auto error = platform_.files->writeStringAtomically(scriptPath, script)) {
        log->log("❌ Script write error: " + error->localizedDescription);
        answerLater(false, error->localizedDescription);
        return;
    }
    auto task = platform_.scriptTasks->createTask(scriptPath);
    if (!task) {
        log->log("❌ NSUserAppleScriptTask init error: " + task.error().localizedDescription);
        answerLater(false, task.error().localizedDescription);
        return;
    }

    // The handler may come on any thread; it only hands the answer to the main queue.
    (*task)->execute([mainQueue, log, completion](std::optional<std::string> result,
                                                  std::optional<PlatformError> error) {
        mainQueue->async([log, completion, result = std::move(result), error = std::move(error)] {
            if (error) {
                log->log("❌ NSUserAppleScriptTask error: " + error->localizedDescription);
                completion(false, error->localizedDescription);
                return;
            }
            // A script that returns nothing counts as done.
            completion(true, result.value_or("OK"));
        });
    });
}

void AlignmentEngine::alignFrontWindow(ResultCompletion completion) {
    runScript(FinderScripts::frontWindowScript(currentTerm()),
              [completion = std::move(completion)](bool success, const std::string& output) {
                  if (output == "NO_WINDOW") return completion(AlignmentResult::noWindow());
                  completion(success ? AlignmentResult::success() : AlignmentResult::error(output));
              });
}

void AlignmentEngine::alignFrontWindowOrDesktop(ResultCompletion completion) {
    const std::string term = currentTerm();
    platform_.log->log("🔄 Executing activeWindowOrDesktop alignment with arrangement: " + term);
    runScript(FinderScripts::frontWindowOrDesktopScript(term),
              [log = platform_.log, completion = std::move(completion)](bool success, const std::string& output) {
                  log->log(resultLine("🔄 activeWindowOrDesktop result: ", success, output));
                  // A failure stays a failure whatever its text says.
                  if (!success) return completion(AlignmentResult::error(output));
                  completion(output == "DESKTOP" ? AlignmentResult::desktopAligned() : AlignmentResult::success());
              });
}

void AlignmentEngine::alignDesktop(ResultCompletion completion) {
    const std::string term = currentTerm();
    platform_.log->log("🖥 Executing desktop alignment with arrangement: " + term);
    runScript(FinderScripts::desktopScript(term),
              [log = platform_.log, completion = std::move(completion)](bool success, const std::string& output) {
                  log->log(resultLine("🖥 Desktop alignment result: ", success, output));
                  completion(success ? AlignmentResult::success() : AlignmentResult::error(output));
              });
}

void AlignmentEngine::alignEverything(ResultCompletion completion) {
    const std::string term = currentTerm();
    platform_.log->log("🎯 Executing align everything with arrangement: " + term);
    runScript(FinderScripts::everythingScript(term),
              [log = platform_.log, completion = std::move(completion)](bool success, const std::string& output) {
                  log->log(resultLine("🎯 Align everything result: ", success, output));
                  completion(success ? AlignmentResult::success() : AlignmentResult::error(output));
              });
}

void AlignmentEngine::openAndAlignFolder(const std::string& path, std::optional<SortType> sortType,
                                         ResultCompletion completion) {
    // Nothing to open: answer without a log line and without the scripts folder.
    if (!platform_.files->fileExists(path)) {
        platform_.mainQueue->async([completion = std::move(completion)] {
            completion(AlignmentResult::folderNotFound());
        });
        return;
    }
    const std::string term = sortType ? FinderScripts::arrangementTerm(*sortType) : currentTerm();
    platform_.log->log("📂 Opening and aligning folder: " + path + " with arrangement: " + term);
    runScript(FinderScripts::openFolderScript(path, term),
              [log = platform_.log, completion = std::move(completion)](bool success, const std::string& output) {
                  log->log(resultLine("📂 Folder alignment result: ", success, output));
                  if (output == "NO_WINDOW") return completion(AlignmentResult::noWindow());
                  completion(success ? AlignmentResult::success() : AlignmentResult::error(output));
              });
}

void AlignmentEngine::alignOpenedFolder(const std::string& path, SortType sortType, SuccessCompletion completion) {
    const std::string trimmed = FinderScripts::droppingTrailingSlash(path);
    platform_.log->log("🔧 Aligning already-opened folder: " + trimmed + " with sort " +
                       sortType.title(*platform_.localizer));
    // The script answers "OK" whether or not a window showed the folder, so
    // only the success flag tells anything.
    runScript(FinderScripts::openedFolderScript(trimmed, FinderScripts::arrangementTerm(sortType)),
              [log = platform_.log, completion = std::move(completion)](bool success, const std::string&) {
                  log->log(success ? "✅ Folder aligned successfully" : "❌ Error aligning folder");
                  completion(success);
              });
}

void AlignmentEngine::finderWindowPaths(PathsCompletion completion) {
    runScript(FinderScripts::windowPathsScript(),
              [completion = std::move(completion)](bool success, const std::string& output) {
                  // "OK" is what a run that returned nothing reports: no window.
                  if (!success || output.empty() || output == "OK") return completion({});
                  completion(splitWindowPaths(output));
              });
}

std::string AlignmentEngine::downloadsPath() const {
    return userDirectoryPath(StandardDirectory::downloads, "/Downloads");
}

std::string AlignmentEngine::documentsPath() const {
    return userDirectoryPath(StandardDirectory::documents, "/Documents");
}

std::string AlignmentEngine::userDirectoryPath(StandardDirectory directory, const std::string& fallbackSuffix) const {
    const auto urls = platform_.files->urlsForDirectory(directory);
    if (!urls.empty()) return urls.front();
    return platform_.files->homeDirectory() + fallbackSuffix;
}

std::string AlignmentEngine::currentTerm() const {
    return FinderScripts::currentArrangementTerm(*platform_.defaults);
}

}  // namespace quorvel
