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
        if (self && self->monitorGeneration_ != generation) return;  // switched off or restarted since
        if (self) self->knownFinderWindowPaths = std::set<std::string>(paths.begin(), paths.end());
        log->log("Initial Finder windows: " + pathListText(paths));
        if (self) self->startFolderPolling();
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

void AppDelegate::pollFinderWindows() {
    // Asking who is in front is cheap; the script runs only while Finder is.
    const auto frontmost = platform_.workspace->frontmostApplicationBundleIdentifier();
    if (!frontmost || *frontmost != kFinderBundleIdentifier) return;

    if (folderMonitorTimer) folderMonitorTimer->invalidate();
    folderMonitorTimer = nullptr;

    const std::uint64_t generation = monitorGeneration_;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->finderWindowPaths([weak, generation](const std::vector<std::string>& paths) {
        auto self = weak.lock();
        if (!self || self->monitorGeneration_ != generation) return;
        const std::set<std::string> current(paths.begin(), paths.end());
        std::vector<std::string> opened;
        for (const auto& path : current) {
            if (!self->knownFinderWindowPaths.count(path)) opened.push_back(path);
        }
        self->knownFinderWindowPaths = current;
        if (opened.empty()) {
            self->startFolderPolling();
            return;
        }
        for (const auto& path : opened) self->platform_.log->log("\U0001F195 New folder opened: " + path);
        self->platform_.mainQueue->asyncAfter(kAlignDelay, [weak, generation, opened] {
            auto self = weak.lock();
            if (!self || self->monitorGeneration_ != generation) return;
            std::weak_ptr<AppDelegate> weakAgain = self;
            self->alignNewFolders(opened, [weakAgain] {
                if (auto self = weakAgain.lock()) self->rescanFinderWindows();
            });
        });
    });
}

void AppDelegate::alignNewFolders(std::vector<std::string> paths, std::function<void()> finished) {
    if (paths.empty()) {
        finished();
        return;
    }
    const std::string path = paths.front();
    paths.erase(paths.begin());
    const std::uint64_t generation = monitorGeneration_;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // One folder at a time: the next starts only when this one has completed.
    alignmentEngine->alignOpenedFolder(
        path, settings_.effectiveSortType(path),
        [weak, generation, rest = std::move(paths), finished = std::move(finished)](bool) mutable {
            auto self = weak.lock();
            if (!self || self->monitorGeneration_ != generation) return;
            self->alignNewFolders(std::move(rest), std::move(finished));
        });
}

void AppDelegate::rescanFinderWindows() {
    const std::uint64_t generation = monitorGeneration_;
    // Holds the controller until the rescan has run.
    auto self = shared_from_this();
    alignmentEngine->finderWindowPaths([self, generation](const std::vector<std::string>& paths) {
        if (self->monitorGeneration_ != generation) return;
        self->knownFinderWindowPaths = std::set<std::string>(paths.begin(), paths.end());
        self->startFolderPolling();
    });
}

}  // namespace quorvel
