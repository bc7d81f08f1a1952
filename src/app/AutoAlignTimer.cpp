// The repeating auto-align timer.
#include "app/AppDelegate.h"

#include "engine/AlignmentEngine.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "settings/Settings.h"

namespace quorvel {

void AppDelegate::restartAutoAlignTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
    if (!settings_.autoAlign()) return;
    // The first tick comes one full interval after the restart.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    timer = platform_.mainQueue->scheduleRepeatingTimer(settings_.autoAlignInterval(), [weak] {
        if (auto self = weak.lock()) self->autoAlignTimerFired();
    });
}

void AppDelegate::autoAlignTimerFired() {
    platform_.log->log("\u23F0 Timer fired - mode: " + std::string(settings_.timerAlignMode().rawValue()));
    // The mode's alignment starts first; the favourites follow at once,
    // without waiting for it.
    alignTimerTarget(settings_.timerAlignMode());
    alignTimerFavorites();
}

void AppDelegate::alignTimerTarget(TimerAlignMode mode) {
    using Target = AlignmentEngine::FrontWindowTarget;
    switch (mode.value()) {
        case TimerAlignMode::activeWindow: alignTimerFrontWindow(Target::window); break;
        case TimerAlignMode::desktop: alignDesktopAndReport(); break;
        case TimerAlignMode::everything: alignTimerEverything(); break;
        case TimerAlignMode::activeWindowOrDesktop: alignTimerFrontWindow(Target::windowOrDesktop); break;
    }
}

void AppDelegate::alignTimerFrontWindow(AlignmentEngine::FrontWindowTarget target) {
    const bool windowOnly = target == AlignmentEngine::FrontWindowTarget::window;
    if (!settings_.anyFolderSortTypeDiffersFromGlobal()) {
        if (windowOnly) {
            alignFrontWindowAndReport();
        } else {
            alignFrontWindowOrDesktopAndReport();
        }
        return;
    }
    // A favourite's window that the last tick brought to the front would be
    // aligned by the global sort here and by its own sort right after, so its
    // icons would flip at every tick. While some folder has a sort of its own,
    // the front window's folder is read first and decides the sort.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->alignFrontWindowByItsFolder(
        target,
        [weak](const std::optional<std::string>& path) -> SortType {
            auto self = weak.lock();
            if (!self) return SortType::name;  // no one is left to tell
            return path ? self->settings_.effectiveSortType(*path) : self->settings_.sortType();
        },
        [weak, windowOnly](const AlignmentResult& result, SortType used) {
            auto self = weak.lock();
            if (!self) return;
            if (windowOnly) {
                self->reportFrontWindowResult(result, used);
            } else {
                self->reportFrontWindowOrDesktopResult(result, used);
            }
        });
}

void AppDelegate::alignTimerEverything() {
    auto folderSorts = settings_.folderSortTypesDifferingFromGlobal();
    if (folderSorts.empty()) {
        alignEverythingAndReport();
        return;
    }
    // A favourite's window would be aligned by the global sort here and by
    // its own sort right after, flipping its icons at every tick: a window
    // on a folder with a sort of its own is aligned by that sort instead.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->alignEverythingByFolder(folderSorts, [weak](const AlignmentResult& result) {
        if (auto self = weak.lock()) self->reportAlignAllResult(result);
    });
}

void AppDelegate::alignTimerFavorites() {
    // A std::set iterates in ascending order. Each slot is taken in turn:
    // path, name, log line, then its alignment starts.
    for (const std::int64_t slot : settings_.timerIncludedFavorites()) {
        if (slot < 1 || slot > Settings::favoriteSlotCount) continue;
        const int n = static_cast<int>(slot);
        auto folder = settings_.favoriteFolderPath(n);
        if (!folder) continue;
        const auto name = settings_.favoriteFolderName(n);
        if (!name) continue;
        platform_.log->log("Timer: aligning favorite " + std::to_string(slot) + ": " + *name);
        // No notification for a timer favourite; the access ends with the run.
        const std::string path = folder->path;
        alignmentEngine->openAndAlignFolder(path, settings_.effectiveSortType(path),
                                            [access = std::move(folder->access)](const AlignmentResult&) {});
    }
}

}  // namespace quorvel
