/*
 * Turns the current preferences into a status menu tree. buildMenu makes an empty menu and passes
 * it through the section methods in display order; they read the settings, make items with
 * actionItem and append them, or hang a submenu on a parentItem. An item carries its command as
 * text, plus a slot in its tag or a value in its represented object where needed, which
 * performAction and the action methods later read back. Nothing is updated in place, so a changed
 * setting shows in the next menu built. Resolved folders are kept in one list that lives as long
 * as the build.
 */
#include "menu/MenuBuilder.h"

#include <cmath>

#include "hotkey/ShortcutDisplay.h"
#include "platform/Format.h"
#include "platform/HotKeyService.h"
#include "platform/Localizer.h"
#include "settings/Settings.h"

namespace quorvel {
namespace {

// Title prefixes. Only the star, the bolt and the keyboard carry U+FE0F.
constexpr const char* kPrefixActiveWindow = "\u26A1\uFE0F ";  // ⚡️
constexpr const char* kPrefixDesktop = "\U0001F5A5 ";         // 🖥
constexpr const char* kPrefixDownloads = "\U0001F4E5 ";       // 📥
constexpr const char* kPrefixDocuments = "\U0001F4C4 ";       // 📄
constexpr const char* kPrefixFavorite = "\u2B50\uFE0F ";      // ⭐️
constexpr const char* kPrefixAll = "\U0001F3AF ";             // 🎯
constexpr const char* kPrefixTimerOn = "\u23F0 ";             // ⏰
constexpr const char* kPrefixTimerOff = "\u23F8 ";            // ⏸
// The three leading spaces indent entries that belong to the one above: here those shown while the
// timer is on, further down those of a single favourite slot.
constexpr const char* kPrefixInterval = "   \u23F1 ";         // ⏱
constexpr const char* kPrefixTimerMode = "   \U0001F3AF ";
constexpr const char* kPrefixTimerFavorites = "   \u2B50\uFE0F ";
constexpr const char* kPrefixSortBy = "\U0001F4C2 ";          // 📂
constexpr const char* kPrefixFolderSort = "   \U0001F4C2 ";
constexpr const char* kPrefixDeleteFavorite = "   ";
constexpr const char* kPrefixFolderOpen = "\U0001F4C1 ";      // 📁
constexpr const char* kPrefixNotifications = "\U0001F514 ";   // 🔔
constexpr const char* kPrefixLaunchAtLogin = "\U0001F680 ";   // 🚀
constexpr const char* kPrefixHotKey = "\u2328\uFE0F ";        // ⌨️

// Must stay a value that truncated accepts, because intervalTitle calls itself with it when an
// amount can't be counted. It gives 60 / 60 = 1, so the fallback reads as one minute.
constexpr double kDefaultIntervalSeconds = 60.0;

int stateFor(bool on) { return on ? kControlStateOn : kControlStateOff; }

MenuItem parentItem(std::string title, std::shared_ptr<Menu> submenu) {
    MenuItem item;
    item.title = std::move(title);
    item.submenu = std::move(submenu);
    return item;
}

// The value truncated toward zero, or nothing when it has no 64-bit integer.
std::optional<std::int64_t> truncated(double value) {
    // The bounds differ because 2^63 is one past the largest 64-bit integer, while -2^63 is the
    // smallest one and fits. Without the check the cast would be undefined for NaN, infinity and
    // values beyond the range.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace

// The settings are held by reference, so they must outlive the builder.
MenuBuilder::MenuBuilder(Platform platform, Settings& settings)
    : platform_(std::move(platform)), settings_(settings) {}

std::string MenuBuilder::L(const std::string& key) const { return platform_.localizer->localizedString(key); }

MenuItem MenuBuilder::actionItem(std::string title, std::string action) {
    MenuItem item;
    item.title = std::move(title);
    item.action = std::move(action);
    // Without a shared owner weak_from_this gives an empty pointer, not an error, so the items
    // would be built but have no target.
    item.target = weak_from_this();
    return item;
}

std::string MenuBuilder::intervalTitle(double seconds, const Localizer& localizer) {
    // The unit is chosen before truncation: 59.9 stays below a minute and gives 59 seconds, while
    // 90 gives 90 / 60 = 1.5 and so 1 minute. NaN compares false, takes the minutes path and is
    // caught by truncated.
    const bool below = seconds < 60.0;
    auto amount = truncated(below ? seconds : seconds / 60.0);
    if (!amount) return intervalTitle(kDefaultIntervalSeconds, localizer);
    return formatString(localizer.localizedString(below ? "interval.seconds" : "interval.minutes"), {*amount});
}

std::optional<std::string> MenuBuilder::resolvedFolder(int slot, HeldFolders& held) {
    auto folder = settings_.favoriteFolderPath(slot);
    if (!folder) return std::nullopt;
    // The copy in the list outlives this call, while the local one ends with it. A slot resolved
    // twice in one build is listed twice.
    held.push_back(*folder);
    return folder->path;
}

std::shared_ptr<Menu> MenuBuilder::buildMenu() {
    auto menu = std::make_shared<Menu>();
    menu->autoenablesItems = false;
    // Declared here so that folders resolved for the quick favourite items are still held when
    // addFavoritesSection resolves them again.
    HeldFolders held;
    addQuickActions(*menu);
    addFavoriteActions(*menu, held);
    menu->items.push_back(actionItem(kPrefixAll + L("menu.align_all"), "alignAll"));
    menu->items.push_back(MenuItem::separator());
    addTimerSection(*menu);
    menu->items.push_back(MenuItem::separator());
    addSortSection(*menu);
    addFavoritesSection(*menu, held);
    menu->items.push_back(MenuItem::separator());
    addOptionsSection(*menu);
    menu->items.push_back(MenuItem::separator());
    addFooter(*menu);
    return menu;
}

void MenuBuilder::addQuickActions(Menu& menu) {
    menu.items.push_back(actionItem(kPrefixActiveWindow + L("menu.align_active_window"), "alignActiveWindow"));
    menu.items.push_back(actionItem(kPrefixDesktop + L("menu.align_desktop"), "alignDesktop"));
    menu.items.push_back(actionItem(kPrefixDownloads + L("menu.align_downloads"), "alignDownloads"));
    menu.items.push_back(actionItem(kPrefixDocuments + L("menu.align_documents"), "alignDocuments"));
}

void MenuBuilder::addFavoriteActions(Menu& menu, HeldFolders& held) {
    for (int slot = 1; slot <= Settings::favoriteSlotCount; ++slot) {
        // A slot needs both a folder that resolves and a name to be offered. The tag is the slot,
        // not the position: with slot 1 empty, a filled slot 2 comes first and still carries 2.
        if (!resolvedFolder(slot, held)) continue;
        const auto name = settings_.favoriteFolderName(slot);
        if (!name) continue;
        MenuItem item = actionItem(kPrefixFavorite + *name, "alignFavorite:");
        item.tag = slot;
        menu.items.push_back(std::move(item));
    }
}

void MenuBuilder::addTimerSection(Menu& menu) {
    const bool autoAlign = settings_.autoAlign();
    const double interval = settings_.autoAlignInterval();
    MenuItem toggle =
        autoAlign ? actionItem(kPrefixTimerOn + formatString(L("menu.timer_on"),
                                                             {intervalTitle(interval, *platform_.localizer)}),
                               "toggleTimer")
                  : actionItem(kPrefixTimerOff + L("menu.timer_off"), "toggleTimer");
    toggle.state = stateFor(autoAlign);
    menu.items.push_back(std::move(toggle));
    if (!autoAlign) return;

    auto intervals = std::make_shared<Menu>();
    for (const double preset : Settings::presetIntervals) {
        MenuItem item = actionItem(intervalTitle(preset, *platform_.localizer), "selectInterval:");
        item.representedObject = preset;
        // Exact comparison: an interval that equals no preset shows in the toggle's title but
        // ticks nothing in this submenu. The object stored above is a double, the type
        // selectInterval asks for.
        item.state = stateFor(preset == interval);
        intervals->items.push_back(std::move(item));
    }
    menu.items.push_back(parentItem(kPrefixInterval + L("menu.interval"), std::move(intervals)));

    const TimerAlignMode currentMode = settings_.timerAlignMode();
    auto modes = std::make_shared<Menu>();
    for (const TimerAlignMode mode : TimerAlignMode::allCases()) {
        MenuItem item = actionItem(mode.title(*platform_.localizer), "selectTimerMode:");
        item.representedObject = mode;
        item.state = stateFor(mode == currentMode);
        modes->items.push_back(std::move(item));
    }
    menu.items.push_back(parentItem(
        kPrefixTimerMode + formatString(L("menu.timer_mode"), {currentMode.title(*platform_.localizer)}),
        std::move(modes)));

    // Only named slots are listed; their folders are not looked up here.
    const auto included = settings_.timerIncludedFavorites();
    auto favorites = std::make_shared<Menu>();
    for (int slot = 1; slot <= Settings::favoriteSlotCount; ++slot) {
        const auto name = settings_.favoriteFolderName(slot);
        if (!name) continue;
        MenuItem item = actionItem(*name, "toggleTimerFavorite:");
        item.tag = slot;
        item.state = stateFor(included.count(slot) > 0);
        favorites->items.push_back(std::move(item));
    }
    // A parent with an empty submenu is left out. This block must stay last, as the return skips
    // whatever follows.
    if (favorites->items.empty()) return;
    // The count includes slots that have since been emptied.
    const auto count = static_cast<std::int64_t>(included.size());
    const std::string title = count > 0 ? formatString(L("menu.timer_favorites_count"), {count})
                                        : L("menu.timer_favorites");
    menu.items.push_back(parentItem(kPrefixTimerFavorites + title, std::move(favorites)));
}

void MenuBuilder::addSortSection(Menu& menu) {
    // Serves both for the tick and for the parent's title, so the two agree within one menu.
    const SortType current = settings_.sortType();
    auto sorts = std::make_shared<Menu>();
    for (const SortType sortType : SortType::allCases()) {
        MenuItem item = actionItem(sortType.title(*platform_.localizer), "changeSortType:");
        item.representedObject = sortType;
        item.state = stateFor(sortType == current);
        sorts->items.push_back(std::move(item));
    }
    menu.items.push_back(parentItem(
        kPrefixSortBy + formatString(L("menu.sort_by"), {current.title(*platform_.localizer)}), std::move(sorts)));
}

void MenuBuilder::addFavoritesSection(Menu& menu, HeldFolders& held) {
    auto favorites = std::make_shared<Menu>();
    for (int slot = 1; slot <= Settings::favoriteSlotCount; ++slot) {
        const std::string name = settings_.favoriteFolderName(slot).value_or(L("menu.favorite_not_set"));
        MenuItem slotItem =
            actionItem(formatString(L("menu.favorite"), {std::int64_t{slot}, name}), "chooseFavorite:");
        slotItem.tag = slot;
        favorites->items.push_back(std::move(slotItem));

        // The sort and delete rows are added when the folder resolves; a slot whose folder does
        // not resolve still has its chooseFavorite row, so a folder can be picked for it.
        if (const auto path = resolvedFolder(slot, held)) {
            // The folder's own order is looked up by path, whereas the items below carry the slot,
            // which is what setFolderSortType hands on.
            const auto own = settings_.sortTypeForFolder(*path);
            auto folderSorts = std::make_shared<Menu>();
            // Its represented object must stay empty: setFolderSortType reads that as no sort
            // type, which is what clears the folder's own order.
            MenuItem byDefault = actionItem(L("menu.folder_sort_default"), "setFolderSortType:");
            byDefault.tag = slot;
            byDefault.state = stateFor(!own);
            folderSorts->items.push_back(std::move(byDefault));
            folderSorts->items.push_back(MenuItem::separator());
            for (const SortType sortType : SortType::allCases()) {
                MenuItem item = actionItem(sortType.title(*platform_.localizer), "setFolderSortType:");
                item.tag = slot;
                item.representedObject = sortType;
                // own is tested before it is read; when it is empty the default row has the tick
                // and none of these do.
                item.state = stateFor(own && *own == sortType);
                folderSorts->items.push_back(std::move(item));
            }
            favorites->items.push_back(parentItem(kPrefixFolderSort + L("menu.folder_sort"), std::move(folderSorts)));

            const std::string removeTitle = formatString(L("menu.delete_favorite"), {std::int64_t{slot}});
            MenuItem remove = actionItem(kPrefixDeleteFavorite + removeTitle, "clearFavorite:");
            remove.tag = slot;
            favorites->items.push_back(std::move(remove));
        }
        if (slot < Settings::favoriteSlotCount) favorites->items.push_back(MenuItem::separator());
    }
    menu.items.push_back(parentItem(kPrefixFavorite + L("menu.favorite_folders"), std::move(favorites)));
}

void MenuBuilder::addOptionsSection(Menu& menu) {
    MenuItem folderOpen = actionItem(kPrefixFolderOpen + L("menu.auto_align_on_open"), "toggleAutoAlignOnFolderOpen");
    folderOpen.state = stateFor(settings_.autoAlignOnFolderOpen());
    menu.items.push_back(std::move(folderOpen));

    MenuItem notifications = actionItem(kPrefixNotifications + L("menu.notifications"), "toggleNotifications");
    notifications.state = stateFor(settings_.showNotifications());
    menu.items.push_back(std::move(notifications));

    MenuItem launch = actionItem(kPrefixLaunchAtLogin + L("menu.launch_at_login"), "toggleLaunchAtLogin");
    launch.state = stateFor(settings_.launchAtLogin());
    menu.items.push_back(std::move(launch));

    // Where the session allows no global key, the item says so rather than
    // promising a combination that cannot work; it still opens the recorder.
    const bool hotKeyWorks = !platform_.hotKeys || platform_.hotKeys->globalHotKeyAvailable();
    // A platform without a hot key service counts as working, so its title shows the combination;
    // the unavailable text needs a service that says no. The action is the same either way.
    menu.items.push_back(actionItem(
        kPrefixHotKey + (hotKeyWorks ? formatString(L("menu.hotkey"), {displayedHotKey(*platform_.localizer, settings_)})
                                     : L("menu.hotkey_unavailable")),
        "configureHotKey"));
}

void MenuBuilder::addFooter(Menu& menu) {
    menu.items.push_back(actionItem(L("menu.about"), "showAbout"));
    menu.items.push_back(MenuItem::separator());
    // The item keeps the default Command mask, so the shortcut is Command-Q.
    MenuItem quit = actionItem(L("menu.quit"), "quitApp");
    quit.keyEquivalent = "q";
    menu.items.push_back(std::move(quit));
}

}  // namespace quorvel
