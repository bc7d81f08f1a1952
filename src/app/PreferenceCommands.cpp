// The status menu's preference commands: each writes its preference,
// restarts what depends on it and rebuilds the menu.
#include "app/AppDelegate.h"
#include "hotkey/HotKeyManager.h"
#include "hotkey/HotKeyRecorderWindow.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Localizer.h"
#include "platform/Log.h"
#include "settings/Settings.h"

namespace quorvel {
namespace {

// Writes a bool for the log lines below as a word, where a plain stream or to_string would give 1
// or 0.
std::string boolText(bool value) { return value ? "true" : "false"; }

// The last path component, as a folder URL names it ("/a/b/" gives "b").
std::string lastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The loop stops at one character, so "/" and "///" both arrive here as "/". The split below
    // would give them an empty name.
    if (path == "/") return path;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void AppDelegate::toggleTimer() {
    settings_.setAutoAlign(!settings_.autoAlign());
    // The restart reads the setting just written, so the write has to come first. With auto-align
    // now off it drops the old timer and schedules none.
    restartAutoAlignTimer();
    rebuildMenu();
}

void AppDelegate::selectInterval(double seconds) {
    settings_.setAutoAlignInterval(seconds);
    // A scheduled timer keeps the interval it was given, so a new one takes effect only through a
    // restart.
    restartAutoAlignTimer();
    rebuildMenu();
}

void AppDelegate::selectTimerMode(TimerAlignMode mode) {
    // The running timer keeps going; its next tick reads the new mode.
    settings_.setTimerAlignMode(mode);
    rebuildMenu();
}

void AppDelegate::changeSortType(SortType sortType) {
    settings_.setSortType(sortType);
    // Nothing is restarted: the timer's favourites and the folder monitor look up the effective
    // sort when each alignment starts.
    rebuildMenu();
}

void AppDelegate::chooseFavorite(std::int64_t slot) { chooseFavoriteFolder(slot); }

void AppDelegate::clearFavorite(std::int64_t slot) {
    // Slots run from 1 to favoriteSlotCount. The check is made on the 64-bit value, before the
    // cast to int could change it.
    if (slot < 1 || slot > Settings::favoriteSlotCount) return;
    settings_.setFavoriteFolder(static_cast<int>(slot), std::nullopt, std::nullopt);
    rebuildMenu();
}

void AppDelegate::toggleNotifications() {
    settings_.setShowNotifications(!settings_.showNotifications());
    rebuildMenu();
}

void AppDelegate::toggleLaunchAtLogin() {
    // Worked out once, so the stored preference and the login item get the same value.
    const bool enabled = !settings_.launchAtLogin();
    settings_.setLaunchAtLogin(enabled);
    settings_.applyLoginItem(enabled);
    rebuildMenu();
}

// The slot only serves to find the folder; the sort is stored under the folder's path. An empty
// slot changes nothing, and a null sortType is logged as "default".
void AppDelegate::setFolderSortType(std::int64_t slot, std::optional<SortType> sortType) {
    if (slot < 1 || slot > Settings::favoriteSlotCount) return;
    const auto folder = settings_.favoriteFolderPath(static_cast<int>(slot));
    if (!folder) return;
    settings_.setSortTypeForFolder(sortType, folder->path);
    rebuildMenu();
    platform_.log->log("Folder " + std::to_string(slot) + " sort type set to " +
                       (sortType ? sortType->title(*platform_.localizer) : std::string("default")));
}

void AppDelegate::toggleTimerFavorite(std::int64_t slot) {
    // A slot missing from the set is switched on, one already in it is switched off.
    const bool include = settings_.timerIncludedFavorites().count(slot) == 0;
    settings_.setTimerFavorite(slot, include);
    rebuildMenu();
    platform_.log->log("Timer favorite " + std::to_string(slot) + " set to " + boolText(include));
}

void AppDelegate::toggleAutoAlignOnFolderOpen() {
    settings_.setAutoAlignOnFolderOpen(!settings_.autoAlignOnFolderOpen());
    // The restart raises the monitor generation, so a read or an alignment chain begun before the
    // toggle stops at its next generation check.
    restartFolderMonitor();
    rebuildMenu();
    platform_.log->log("Auto-align on folder open set to " + boolText(settings_.autoAlignOnFolderOpen()));
}

void AppDelegate::quitApp() { platform_.application->terminate(); }

void AppDelegate::chooseFavoriteFolder(std::int64_t slot) {
    if (slot < 1 || slot > Settings::favoriteSlotCount) return;
    OpenPanelDescription panel;
    panel.canChooseFiles = false;
    panel.canChooseDirectories = true;
    panel.allowsMultipleSelection = false;
    panel.message = L("folder.choose_favorite");
    panel.prompt = L("folder.select");
    platform_.application->activateIgnoringOtherApps(true);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The completion can run after this method has returned. It stores the choice through this
    // pointer even if the delegate is gone, and then skips only the menu rebuild. The Settings
    // object must therefore outlive the panel.
    Settings* settings = &settings_;
    platform_.dialogs->beginOpenPanel(panel, [weak, settings, slot](OpenPanelResult result) {
        // Cancelling leaves the slot's earlier folder as it was.
        if (result.response != kModalResponseOK || !result.path) return;
        settings->setFavoriteFolder(static_cast<int>(slot), *result.path, lastPathComponent(*result.path));
        if (auto self = weak.lock()) self->rebuildMenu();
    });
}

void AppDelegate::configureHotKey() {
    platform_.application->activateIgnoringOtherApps(true);
    hotKeyRecorderWindow = std::make_shared<HotKeyRecorderWindow>(platform_, settings_);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The delegate holds the window and the window holds this callback, so a strong reference here
    // would form a cycle that keeps both alive.
    hotKeyRecorderWindow->onSave = [weak](std::uint32_t keyCode, std::uint32_t modifiers) {
        if (auto self = weak.lock()) self->hotKeyRecorded(keyCode, modifiers);
    };
    hotKeyRecorderWindow->makeKeyAndOrderFront();
}

void AppDelegate::hotKeyRecorded(std::uint32_t keyCode, std::uint32_t modifiers) {
    settings_.setCustomHotKeyCode(keyCode);
    settings_.setCustomHotKeyModifiers(modifiers);
    // The old registration goes before the new one is made. registerHotKey takes no arguments, so
    // the new combination is already in the settings by then.
    hotKeyManager_.unregisterHotKey();
    hotKeyManager_.registerHotKey();
    rebuildMenu();
    platform_.log->log("Hotkey changed to " + settings_.hotKeyDisplayString());
}

}  // namespace quorvel
