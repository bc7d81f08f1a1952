#include "engine/AlignmentEngine.h"

#include <mutex>
#include <utility>

#include "engine/FinderScripts.h"
#include "install/ScriptInstaller.h"
#include "platform/BookmarkService.h"
#include "platform/Format.h"
#include "platform/Localizer.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/ScriptTaskService.h"
#include "platform/Utf8.h"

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

// A completion that the first to take it gets, from any thread; later takers
// get nothing.
class CompletionCell {
public:
    explicit CompletionCell(AlignmentEngine::ScriptCompletion completion) : completion_(std::move(completion)) {}
    AlignmentEngine::ScriptCompletion take() {
        std::lock_guard lock(mutex_);
        return std::exchange(completion_, nullptr);
    }

private:
    std::mutex mutex_;
    AlignmentEngine::ScriptCompletion completion_;
};

std::string flagText(bool flag) { return flag ? "true" : "false"; }

std::string resultLine(const std::string& prefix, bool success, const std::string& output) {
    return prefix + "success=" + flagText(success) + ", result=" + output;
}

// The window paths in Finder's answer. Every path is absolute and ends with
// "/", so a separator is a "|||" with a "/" on both sides; one inside a folder
// name ("a|||b") does not split the path. Empty pieces are left out.
std::vector<std::string> splitWindowPaths(const std::string& output) {
    static const std::string separator = "|||";
    std::vector<std::string> paths;
    std::string::size_type start = 0;
    std::string::size_type searchFrom = 0;
    while (true) {
        const auto at = output.find(separator, searchFrom);
        if (at == std::string::npos) break;
        const auto after = at + separator.size();
        const bool betweenPaths = at > 0 && output[at - 1] == '/' && after < output.size() && output[after] == '/';
        if (!betweenPaths) {
            searchFrom = at + 1;
            continue;
        }
        if (at > start) paths.push_back(output.substr(start, at - start));
        start = searchFrom = after;
    }
    if (start < output.size()) paths.push_back(output.substr(start));
    return paths;
}

// A folder whose path is not UTF-8 text cannot be named inside a Finder
// script: the path as it can be shown, foreign bytes written as "\xE9".
std::optional<std::string> unscriptablePath(const std::string& path) {
    if (isValidUtf8(path)) return std::nullopt;
    return escapingInvalidUtf8(path);
}

std::string unscriptablePathLine(const std::string& shownPath) {
    return "❌ Folder path is not UTF-8, no Finder script can name it: " + shownPath;
}

}  // namespace

AlignmentEngine::AlignmentEngine(Platform platform, std::shared_ptr<ScriptInstaller> installer)
    : platform_(std::move(platform)), installer_(std::move(installer)) {}

void AlignmentEngine::runScript(const std::string& script, ScriptCompletion completion) {
    runScriptIn({}, script, std::move(completion));
}

void AlignmentEngine::runScriptIn(ScriptsFolder lookup, const std::string& script, ScriptCompletion completion) {
    const auto mainQueue = platform_.mainQueue;
    const auto log = platform_.log;
    // Failures found here still answer on a later turn of the main queue.
    const auto answerLater = [&](bool success, std::string output) {
        mainQueue->async([completion, success, output = std::move(output)] { completion(success, output); });
    };

    const std::optional<std::string> folder = lookup.lookedUp ? lookup.path : installer_->scriptsFolderURL();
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

    // The handler is called once, on any thread, and the service may keep
    // copies of it and let them go there. So the completion rides in one
    // cell that all copies share, and the call hands it to the main queue:
    // whatever it holds (a folder's access, the controller) is let go on the
    // main thread, and the copies carry nothing. Once the main queue has been
    // shut down at exit its blocks are dropped where they are posted; no
    // main-thread code runs any more then, and what a completion holds may go
    // on any thread (the bookmark service locks; the rest are weak references).
    auto cell = std::make_shared<CompletionCell>(std::move(completion));
    auto handler = [mainQueue, log, cell](std::optional<std::string> result, std::optional<PlatformError> error) {
        mainQueue->async([log, completion = cell->take(), result = std::move(result), error = std::move(error)] {
            if (!completion) return;  // a second call breaks the service's contract: ignored
            if (error) {
                log->log("❌ NSUserAppleScriptTask error: " + error->localizedDescription);
                completion(false, error->localizedDescription);
                return;
            }
            // A script that returns nothing counts as done.
            completion(true, result.value_or("OK"));
        });
    };
    // Never throws: a run that cannot start answers through the handler.
    (*task)->execute(std::move(handler));
}

void AlignmentEngine::alignFrontWindow(ResultCompletion completion) {
    alignFrontWindowIn({}, std::move(completion), std::nullopt);
}

void AlignmentEngine::alignFrontWindowIn(ScriptsFolder folder, ResultCompletion completion,
                                         std::optional<SortType> sortType) {
    runScriptIn(std::move(folder), FinderScripts::frontWindowScript(termFor(sortType)),
                [completion = std::move(completion)](bool success, const std::string& output) {
                    if (output == "NO_WINDOW") return completion(AlignmentResult::noWindow());
                    completion(success ? AlignmentResult::success() : AlignmentResult::error(output));
                });
}

void AlignmentEngine::alignFrontWindowOrDesktop(ResultCompletion completion) {
    alignFrontWindowOrDesktopIn({}, std::move(completion), std::nullopt);
}

void AlignmentEngine::alignFrontWindowOrDesktopIn(ScriptsFolder folder, ResultCompletion completion,
                                                  std::optional<SortType> sortType) {
    const std::string term = termFor(sortType);
    platform_.log->log("🔄 Executing activeWindowOrDesktop alignment with arrangement: " + term);
    runScriptIn(std::move(folder), FinderScripts::frontWindowOrDesktopScript(term),
                [log = platform_.log, completion = std::move(completion)](bool success, const std::string& output) {
                    log->log(resultLine("🔄 activeWindowOrDesktop result: ", success, output));
                    // A failure stays a failure whatever its text says.
                    if (!success) return completion(AlignmentResult::error(output));
                    completion(output == "DESKTOP" ? AlignmentResult::desktopAligned() : AlignmentResult::success());
                });
}

void AlignmentEngine::alignFrontWindowByItsFolder(FrontWindowTarget target, SortChooser sortFor,
                                                  SortedResultCompletion completion) {
    ScriptsFolder folder{true, installer_->scriptsFolderURL()};
    if (!folder.path) {
        // Nothing can be read: the alignment reports the missing folder once,
        // as it does on its own.
        alignFrontWindowTargetIn(std::move(folder), target, sortFor(std::nullopt), std::move(completion));
        return;
    }
    // The engine keeps no state, so a copy of it takes the second step.
    runScriptIn(std::move(folder), FinderScripts::frontWindowPathScript(),
                [engine = *this, target, sortFor = std::move(sortFor), completion = std::move(completion)](
                    bool success, const std::string& output) mutable {
                    std::optional<std::string> path;
                    if (success && !output.empty() && output != "OK") path = output;
                    engine.alignFrontWindowTargetIn({}, target, sortFor(path), std::move(completion));
                });
}

void AlignmentEngine::alignFrontWindowTargetIn(ScriptsFolder folder, FrontWindowTarget target, SortType sortType,
                                               SortedResultCompletion completion) {
    auto report = [completion = std::move(completion), sortType](const AlignmentResult& result) {
        completion(result, sortType);
    };
    if (target == FrontWindowTarget::window) {
        alignFrontWindowIn(std::move(folder), std::move(report), sortType);
    } else {
        alignFrontWindowOrDesktopIn(std::move(folder), std::move(report), sortType);
    }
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
    alignEverythingWith(term, FinderScripts::everythingScript(term), std::move(completion));
}

void AlignmentEngine::alignEverythingByFolder(const std::vector<std::pair<std::string, SortType>>& folderSorts,
                                              ResultCompletion completion) {
    std::vector<FinderScripts::FolderTerm> folderTerms;
    for (const auto& [path, sortType] : folderSorts) {
        if (unscriptablePath(path)) continue;
        folderTerms.push_back({FinderScripts::droppingTrailingSlash(path), FinderScripts::arrangementTerm(sortType)});
    }
    const std::string term = currentTerm();
    // No folder left to name: the plain script, as when no folder has a sort of its own.
    alignEverythingWith(term,
                        folderTerms.empty() ? FinderScripts::everythingScript(term)
                                            : FinderScripts::everythingByFolderScript(term, folderTerms),
                        std::move(completion));
}

void AlignmentEngine::alignEverythingWith(const std::string& term, const std::string& script,
                                          ResultCompletion completion) {
    platform_.log->log("🎯 Executing align everything with arrangement: " + term);
    runScript(script,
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
    if (auto shown = unscriptablePath(path)) {
        platform_.log->log(unscriptablePathLine(*shown));
        platform_.mainQueue->async([completion = std::move(completion), shown = std::move(*shown)] {
            completion(AlignmentResult::unusableFolderName(shown));
        });
        return;
    }
    const std::string term = termFor(sortType);
    platform_.log->log("📂 Opening and aligning folder: " + path + " with arrangement: " + term);
    runScript(FinderScripts::openFolderScript(path, term),
              [log = platform_.log, completion = std::move(completion)](bool success, const std::string& output) {
                  log->log(resultLine("📂 Folder alignment result: ", success, output));
                  if (output == "NO_WINDOW") return completion(AlignmentResult::noWindow());
                  completion(success ? AlignmentResult::success() : AlignmentResult::error(output));
              });
}

void AlignmentEngine::alignOpenedFolder(const std::string& path, SortType sortType, SuccessCompletion completion) {
    if (const auto shown = unscriptablePath(path)) {
        platform_.log->log(unscriptablePathLine(*shown));
        platform_.mainQueue->async([completion = std::move(completion)] { completion(false); });
        return;
    }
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

std::string AlignmentEngine::termFor(std::optional<SortType> sortType) const {
    return sortType ? FinderScripts::arrangementTerm(*sortType) : currentTerm();
}

}  // namespace quorvel
