// The repeating auto-align timer.
#include "app/AppDelegate.h"

#include <algorithm>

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
    const TimerAlignMode mode = settings_.timerAlignMode();
    auto favorites = timerFavorites();

    // A favourite with a sort type of its own is brought to the front by its
    // own alignment; aligning the front window by the global sort at the next
    // tick would undo it, and the icons would flip on every tick. So when that
    // can happen, the front window is aligned by its folder's own sort type,
    // which takes one read of the window paths (front window first) first.
    const bool aimsAtFrontWindow =
        mode == TimerAlignMode::activeWindow || mode == TimerAlignMode::activeWindowOrDesktop;
    const bool favoriteHasOwnSort = std::any_of(favorites.begin(), favorites.end(), [&](const TimerFavorite& f) {
        const auto own = settings_.sortTypeForFolder(f.folder.path);
        return own && *own != settings_.sortType();
    });
    if (!aimsAtFrontWindow || !favoriteHasOwnSort) {
        alignTimerTarget(mode, std::nullopt);
        alignTimerFavorites(std::move(favorites));
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    alignmentEngine->finderWindowPaths([weak, mode, favorites = std::move(favorites)](
                                           const std::vector<std::string>& paths) mutable {
        auto self = weak.lock();
        if (!self) return;
        const auto frontSort = paths.empty() ? std::nullopt : self->settings_.sortTypeForFolder(paths.front());
        self->alignTimerTarget(mode, frontSort);
        self->alignTimerFavorites(std::move(favorites));
    });
}

void AppDelegate::alignTimerTarget(TimerAlignMode mode, std::optional<SortType> frontWindowSort) {
    switch (mode.value()) {
        case TimerAlignMode::activeWindow: alignFrontWindowAndReport(frontWindowSort); break;
        case TimerAlignMode::desktop: alignDesktopAndReport(); break;
        case TimerAlignMode::everything: alignEverythingAndReport(); break;
        case TimerAlignMode::activeWindowOrDesktop: alignFrontWindowOrDesktopAndReport(frontWindowSort); break;
    }
}

std::vector<AppDelegate::TimerFavorite> AppDelegate::timerFavorites() {
    std::vector<TimerFavorite> favorites;
    // A std::set iterates in ascending order.
    for (const std::int64_t slot : settings_.timerIncludedFavorites()) {
        if (slot < 1 || slot > Settings::favoriteSlotCount) continue;
        const int n = static_cast<int>(slot);
        auto folder = settings_.favoriteFolderPath(n);
        if (!folder) continue;
        auto name = settings_.favoriteFolderName(n);
        if (!name) continue;
        favorites.push_back({slot, std::move(*folder), std::move(*name)});
    }
    return favorites;
}

void AppDelegate::alignTimerFavorites() { alignTimerFavorites(timerFavorites()); }

void AppDelegate::alignTimerFavorites(std::vector<TimerFavorite> favorites) {
    for (auto& favorite : favorites) {
        platform_.log->log("Timer: aligning favorite " + std::to_string(favorite.slot) + ": " + favorite.name);
        // No notification for a timer favourite; the access ends with the run.
        const std::string path = favorite.folder.path;
        alignmentEngine->openAndAlignFolder(path, settings_.effectiveSortType(path),
                                            [access = std::move(favorite.folder.access)](const AlignmentResult&) {});
    }
}

}  // namespace quorvel
