#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "settings/FolderAccess.h"
#include "settings/SortType.h"
#include "settings/TimerAlignMode.h"

namespace quorvel {

// Every preference of the system: its key, its stored form and the value a
// reader gets when nothing usable is stored. Keeps no copy of any value:
// every read goes to the defaults store and every write reaches it at once.
class Settings {
public:
    static constexpr int favoriteSlotCount = 5;
    static constexpr std::array<double, 4> presetIntervals{10.0, 30.0, 60.0, 300.0};

    // Rewrites a legacy sort title left by an earlier version.
    explicit Settings(Platform platform);
    // The program's single instance, created on first use.
    static Settings& shared();

    SortType sortType() const;
    void setSortType(SortType sortType);
    bool autoAlign() const;
    void setAutoAlign(bool on);
    TimerAlignMode timerAlignMode() const;
    void setTimerAlignMode(TimerAlignMode mode);
    // The interval in use: the custom one when chosen, else the last chosen;
    // anything outside 1 second to 1 day (or not a number) reads as 60 seconds.
    double autoAlignInterval() const;
    // Stores the interval; a value that is no preset also becomes the custom interval.
    void setAutoAlignInterval(double seconds);
    bool showNotifications() const;
    void setShowNotifications(bool on);
    bool autoAlignOnFolderOpen() const;
    void setAutoAlignOnFolderOpen(bool on);
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);
    // Registers or unregisters the login item; a failure is only logged.
    void applyLoginItem(bool enabled);
    void migrateLegacySortType();

    // The global hot key. Values below 1, or too large for 32 bits, read as the default.
    std::uint32_t customHotKeyCode() const;
    void setCustomHotKeyCode(std::uint32_t keyCode);
    std::uint32_t customHotKeyModifiers() const;
    void setCustomHotKeyModifiers(std::uint32_t modifiers);
    std::string hotKeyDisplayString() const;

    // Favourite folders, slots 1 to 5. Without a path the slot is cleared,
    // with its timer membership and its folder's own sort type.
    void setFavoriteFolder(int slot, const std::optional<std::string>& folderPath,
                           const std::optional<std::string>& name);
    // The slot's folder, resolved anew (a stale bookmark with a name is
    // renewed). The folder's access stays open while the result lives.
    std::optional<FavoriteFolder> favoriteFolderPath(int slot);
    std::optional<std::string> favoriteFolderName(int slot) const;
    std::set<std::int64_t> timerIncludedFavorites() const;
    void setTimerFavorite(std::int64_t slot, bool included);
    std::optional<SortType> sortTypeForFolder(const std::string& path) const;
    void setSortTypeForFolder(std::optional<SortType> sortType, const std::string& path);
    // The folder's own sort type, else the global one.
    SortType effectiveSortType(const std::string& path) const;
    // Whether some folder has a usable sort type of its own other than the
    // global one, so that the folder a window shows can change its sort.
    bool anyFolderSortTypeDiffersFromGlobal() const;
    // Those folders, by their stored path, each with its own sort type.
    std::vector<std::pair<std::string, SortType>> folderSortTypesDifferingFromGlobal() const;

    static std::string favoriteBookmarkKey(int slot);
    static std::string favoritePathKey(int slot);
    static std::string favoriteNameKey(int slot);

private:
    enum class BookmarkFailure { removeEarlierBookmark, keepEarlierBookmark };

    std::optional<std::uint32_t> storedUnsigned32(const char* key) const;
    void storeFavoriteFolder(int slot, const std::string& folderPath, const std::optional<std::string>& name,
                             BookmarkFailure onFailure);
    void clearFavoriteSlot(int slot);

    Platform platform_;
    DefaultsStore& defaults_;
};

}  // namespace quorvel
