// The folder-open monitor: polls Finder's window paths while Finder is in
// front and aligns each newly opened folder once.
#include "app/AppDelegate.h"
#include "engine/AlignmentEngine.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "settings/Settings.h"

namespace quorvel {
namespace {

constexpr double kPollInterval = 3.0;
constexpr double kAlignDelay = 1.0;

}  // namespace

std::string pathListText(const std::vector<std::string>& paths) {
    std::string text = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) text += ", ";
        text += '"';
        for (const char c : paths[i]) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "]";
}

void AppDelegate::restartFolderMonitor() {
    if (folderMonitorTimer) folderMonitorTimer->invalidate();
    folderMonitorTimer = nullptr;
    const std::uint64_t generation = ++monitorGeneration_;
    if (!settings_.autoAlignOnFolderOpen()) return;

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto log = platform_.log;
    alignmentEngine->finderWindowPaths([weak, log, generation](const std::vector<std::string>& paths) {
        auto self = weak.lock();
        // A snapshot of a monitor since restarted would overwrite what the
        // current monitor knows.
        if (self && self->isCurrentMonitor(generation)) {
            self->knownFinderWindowPaths = std::set<std::string>(paths.begin(), paths.end());
        }
        log->log("Initial Finder windows: " + pathListText(paths));
        if (self) self->resumeFolderPolling(generation);
        log->log("Folder open monitor started");
    });
}

void AppDelegate::startFolderPolling() {
    if (folderMonitorTimer) folderMonitorTimer->invalidate();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    folderMonitorTimer = platform_.mainQueue->scheduleRepeatingTimer(kPollInterval, [weak] {
        if (auto self = weak.lock()) self->pollFinderWindows();
    });
}

bool AppDelegate::isCurrentMonitor(std::uint64_t generation) const { return generation == monitorGeneration_; }

void AppDelegate::resumeFolderPolling(std::uint64_t generation) {
    // Only the current monitor polls: a late completion must neither revive a
    // monitor that is off nor start a second read beside the current one.
    if (isCurrentMonitor(generation)) startFolderPolling();
}

void AppDelegate::pollFinderWindows() {
    // Asking who is in front is cheap; the script runs only while Finder is.
    const auto frontmost = platform_.workspace->frontmostApplicationBundleIdentifier();
    if (!frontmost || *frontmost != kFinderBundleIdentifier) return;

    if (folderMonitorTimer) folderMonitorTimer->invalidate();
    folderMonitorTimer = nullptr;
    rescanFinderWindows(monitorGeneration_);
}

void AppDelegate::windowPathsRead(const std::vector<std::string>& paths, std::uint64_t generation) {
    // The monitor was switched off or restarted while this read ran: its
    // chain ends here, before it changes what the current monitor knows.
    if (!isCurrentMonitor(generation)) return;
    const std::set<std::string> current(paths.begin(), paths.end());
    std::vector<std::string> opened;
    for (const auto& path : current) {
        if (!knownFinderWindowPaths.count(path)) opened.push_back(path);
    }
    knownFinderWindowPaths = current;
    if (opened.empty()) {
        resumeFolderPolling(generation);
        return;
    }
    for (const auto& path : opened) platform_.log->log("\U0001F195 New folder opened: " + path);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform_.mainQueue->asyncAfter(kAlignDelay, [weak, generation, opened] {
        auto self = weak.lock();
        if (!self) return;
        self->alignNewFolders(
            opened,
            [weak, generation] {
                if (auto self = weak.lock()) self->rescanFinderWindows(generation);
            },
            generation);
    });
}

void AppDelegate::alignNewFolders(std::vector<std::string> paths, std::function<void()> finished,
                                  std::uint64_t generation) {
    // Each step of an earlier monitor's chain stops here: a folder opened
    // while the monitor is off is not aligned.
    if (!isCurrentMonitor(generation)) return;
    if (paths.empty()) {
        finished();
        return;
    }
    const std::string path = paths.front();
    paths.erase(paths.begin());
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // One folder at a time: the next starts only when this one has completed.
    alignmentEngine->alignOpenedFolder(
        path, settings_.effectiveSortType(path),
        [weak, rest = std::move(paths), finished = std::move(finished), generation](bool) mutable {
            if (auto self = weak.lock()) self->alignNewFolders(std::move(rest), std::move(finished), generation);
        });
}

void AppDelegate::rescanFinderWindows(std::uint64_t generation) {
    if (!isCurrentMonitor(generation)) return;
    // Folders opened while the last ones were being aligned are new to this
    // read and are aligned in turn: a folder is never skipped for its timing.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->finderWindowPaths([weak, generation](const std::vector<std::string>& paths) {
        if (auto self = weak.lock()) self->windowPathsRead(paths, generation);
    });
}

}  // namespace quorvel
