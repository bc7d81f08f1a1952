#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/MenuActionDelegate.h"
#include "platform/Menu.h"
#include "platform/Platform.h"
#include "settings/FolderAccess.h"

namespace quorvel {

class Localizer;
class Settings;

// Builds the status menu from the preferences as they are now, and receives
// the chosen items back. Every action item targets the builder, so the
// builder must be owned by a shared_ptr (items carry a weak reference to it).
class MenuBuilder : public MenuTarget, public std::enable_shared_from_this<MenuBuilder> {
public:
    MenuBuilder(Platform platform, Settings& settings);

    // Receives every menu command; never owned. Held strongly only while an
    // action runs.
    std::weak_ptr<MenuActionDelegate> delegate;

    // A complete, new menu. Reads every preference again; keeps nothing.
    std::shared_ptr<Menu> buildMenu();

    // "45 s", "5 min": whole seconds below a minute, else whole minutes,
    // truncated toward zero. A value that is not finite or too large to count
    // reads as the 60-second default.
    static std::string intervalTitle(double seconds, const Localizer& localizer);

    // Runs the item's action; an unknown action does nothing.
    void performAction(const MenuItem& sender) override;

    // The actions the items name. Those that take the item read its tag or
    // represented object; all pass the command on to the delegate.
    void alignActiveWindow();
    void alignDesktop();
    void alignDownloads();
    void alignDocuments();
    void alignFavorite(const MenuItem& sender);
    void alignAll();
    void toggleTimer();
    void selectInterval(const MenuItem& sender);
    void selectTimerMode(const MenuItem& sender);
    void changeSortType(const MenuItem& sender);
    void chooseFavorite(const MenuItem& sender);
    void clearFavorite(const MenuItem& sender);
    void toggleNotifications();
    void toggleLaunchAtLogin();
    void configureHotKey();
    void setFolderSortType(const MenuItem& sender);
    void toggleTimerFavorite(const MenuItem& sender);
    void toggleAutoAlignOnFolderOpen();
    void showAbout();
    void quitApp();

private:
    // Favourite folders resolved during one build. Their access stays open
    // until the build is over.
    using HeldFolders = std::vector<FavoriteFolder>;

    void addQuickActions(Menu& menu);
    void addFavoriteActions(Menu& menu, HeldFolders& held);
    void addTimerSection(Menu& menu);
    void addSortSection(Menu& menu);
    void addFavoritesSection(Menu& menu, HeldFolders& held);
    void addOptionsSection(Menu& menu);
    void addFooter(Menu& menu);

    std::optional<std::string> resolvedFolder(int slot, HeldFolders& held);
    MenuItem actionItem(std::string title, std::string action);
    std::string L(const std::string& key) const;

    Platform platform_;
    Settings& settings_;
};

}  // namespace quorvel
