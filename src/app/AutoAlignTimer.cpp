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
    switch (settings_.timerAlignMode().value()) {
        case TimerAlignMode::activeWindow: alignFrontWindowAndReport(); break;
        case TimerAlignMode::desktop: alignDesktopAndReport(); break;
        case TimerAlignMode::everything: alignEverythingAndReport(); break;
        case TimerAlignMode::activeWindowOrDesktop: alignFrontWindowOrDesktopAndReport(); break;
    }
    alignTimerFavorites();
}

void AppDelegate::alignTimerFavorites() {
    // A std::set iterates in ascending order.
    for (const std::int64_t slot : settings_.timerIncludedFavorites()) {
        const int n = static_cast<int>(slot);
        if (slot < 1 || slot > Settings::favoriteSlotCount) continue;
        const auto folder = settings_.favoriteFolderPath(n);
        if (!folder) continue;
        const auto name = settings_.favoriteFolderName(n);
        if (!name) continue;
        platform_.log->log("Timer: aligning favorite " + std::to_string(slot) + ": " + *name);
        // No notification for a timer favourite; the access ends with the run.
        alignmentEngine->openAndAlignFolder(folder->path, settings_.effectiveSortType(folder->path),
                                            [access = folder->access](const AlignmentResult&) {});
    }
}

}  // namespace quorvel
