#pragma once

#include <cstdint>
#include <optional>

#include "settings/SortType.h"
#include "settings/TimerAlignMode.h"

namespace quorvel {

// The commands of the status menu. The builder forwards each chosen item to
// the one implementation, the application controller, and does nothing else.
// Slots are the favourite slot numbers that the items carry as their tag.
class MenuActionDelegate {
public:
    virtual ~MenuActionDelegate() = default;

    virtual void alignActiveWindow() = 0;
    virtual void alignDesktop() = 0;
    virtual void alignDownloads() = 0;
    virtual void alignDocuments() = 0;
    virtual void alignFavorite(std::int64_t slot) = 0;
    virtual void alignAll() = 0;
    virtual void toggleTimer() = 0;
    virtual void selectInterval(double seconds) = 0;
    virtual void selectTimerMode(TimerAlignMode mode) = 0;
    virtual void changeSortType(SortType sortType) = 0;
    virtual void chooseFavorite(std::int64_t slot) = 0;
    virtual void clearFavorite(std::int64_t slot) = 0;
    virtual void toggleNotifications() = 0;
    virtual void toggleLaunchAtLogin() = 0;
    virtual void configureHotKey() = 0;
    // No sort type returns the folder to the global one.
    virtual void setFolderSortType(std::int64_t slot, std::optional<SortType> sortType) = 0;
    virtual void toggleTimerFavorite(std::int64_t slot) = 0;
    virtual void toggleAutoAlignOnFolderOpen() = 0;
    virtual void showAbout() = 0;
    virtual void quitApp() = 0;
};

}  // namespace quorvel
