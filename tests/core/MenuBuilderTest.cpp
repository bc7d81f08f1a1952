/*
 * Renders the menu that the builder makes from stored preferences as lines of text and compares
 * them with the expected ones. Tests write preferences through Settings or straight into the fake
 * defaults store, the latter where a value must be absent, malformed or incomplete, and then build
 * again. Small helpers cut one section out of the rendering, so that a test about the timer does
 * not depend on the rest of the menu. Counters in the fake bookmarks show how often folders were
 * accessed during a build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "menu/MenuBuilder.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"
#include "support/MenuText.h"

namespace quorvel {
namespace {

using Lines = std::vector<std::string>;

// The title prefixes, code point for code point.
const std::string kBolt = "\u26A1\uFE0F ";
const std::string kDesktop = "\U0001F5A5 ";
const std::string kInbox = "\U0001F4E5 ";
const std::string kPage = "\U0001F4C4 ";
const std::string kStar = "\u2B50\uFE0F ";
const std::string kTarget = "\U0001F3AF ";
const std::string kAlarm = "\u23F0 ";
const std::string kPause = "\u23F8 ";
// The three leading spaces are part of the title; they set off entries that belong to the item
// above them.
const std::string kStopwatch = "   \u23F1 ";
const std::string kIndentedTarget = "   \U0001F3AF ";
const std::string kIndentedStar = "   \u2B50\uFE0F ";
const std::string kFolder = "\U0001F4C2 ";
const std::string kIndentedFolder = "   \U0001F4C2 ";
const std::string kClosedFolder = "\U0001F4C1 ";
const std::string kBell = "\U0001F514 ";
const std::string kRocket = "\U0001F680 ";
const std::string kKeyboard = "\u2328\uFE0F ";

// One line is rendered per item: each leading bar marks a submenu level and [on] a checked item,
// followed by the action and, where present, the tag and the represented object. Name carries the
// mark here because it is the default order.
const Lines kSortByName = {
    kFolder + "Sort by: Name",
    "| Name [on] action=changeSortType: obj=name",
    "| Kind action=changeSortType: obj=type",
    "| Date Modified action=changeSortType: obj=modification_date",
    "| Date Created action=changeSortType: obj=creation_date",
    "| Size action=changeSortType: obj=size",
};

class MenuBuilderTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    Settings settings{fake.platform()};
    std::shared_ptr<MenuBuilder> builder = std::make_shared<MenuBuilder>(fake.platform(), settings);

    // Builds a new menu on each call, so settings changed between two calls show in the second.
    Lines lines() { return test::renderMenu(*builder->buildMenu()); }

    // `count` lines from the first one that starts with `first`.
    Lines from(const std::string& first, std::size_t count) {
        const Lines all = lines();
        const auto start = std::find_if(all.begin(), all.end(), [&](const auto& l) { return l.rfind(first, 0) == 0; });
        // When nothing matches, start equals the end and the distance is 0, so the result is empty
        // instead of running past the last line. The comparison in the test then fails in the
        // ordinary way.
        if (static_cast<std::size_t>(all.end() - start) < count) return {};
        return Lines(start, start + static_cast<std::ptrdiff_t>(count));
    }

    // The line starting with `first` and the lines of its submenus.
    Lines section(const std::string& first) {
        const Lines all = lines();
        Lines result;
        for (const auto& line : all) {
            const bool topLevel = line.rfind("| ", 0) != 0;
            // Two phases share this condition: until something has been collected it looks for the
            // first line, and afterwards it takes each line that is not top level, however deep.
            // The next top-level line ends the section. No match gives an empty list, which one
            // test uses to show that a submenu is missing.
            if (result.empty() ? line.rfind(first, 0) == 0 : !topLevel) {
                result.push_back(line);
            } else if (!result.empty()) {
                break;
            }
        }
        return result;
    }

    void nameSlot(int slot, const std::string& name) {
        fake.defaults->setObject(name, Settings::favoriteNameKey(slot));
    }
};

// Nothing is stored, so this pins the defaults: sorting by name, notifications and folder
// alignment on, timer and launch at login off, and Option-Command-G as the hot key.
TEST_F(MenuBuilderTest, EmptyPreferencesGiveTheWholeDefaultMenu) {
    Lines expected = {
        kBolt + "Align Active Window action=alignActiveWindow",
        kDesktop + "Align Desktop action=alignDesktop",
        kInbox + "Align Downloads action=alignDownloads",
        kPage + "Align Documents action=alignDocuments",
        kTarget + "Align Everything action=alignAll",
        "-----",
        kPause + "Auto-Align: Off action=toggleTimer",
        "-----",
    };
    expected.insert(expected.end(), kSortByName.begin(), kSortByName.end());
    expected.push_back(kStar + "Favourite Folders");
    for (int slot = 1; slot <= 5; ++slot) {
        const std::string n = std::to_string(slot);
        expected.push_back("| " + n + ". (not set) \u2014 choose a folder\u2026 action=chooseFavorite: tag=" + n);
        if (slot < 5) expected.push_back("| -----");
    }
    const Lines tail = {
        "-----",
        kClosedFolder + "Align Folders When Opened [on] action=toggleAutoAlignOnFolderOpen",
        kBell + "Show Notifications [on] action=toggleNotifications",
        kRocket + "Launch at Login action=toggleLaunchAtLogin",
        kKeyboard + "Hot Key: \u2325\u2318G\u2026 action=configureHotKey",
        "-----",
        "About Quorvel action=showAbout",
        "-----",
        "Quit Quorvel action=quitApp key=q",  // the default Command mask: Command-Q
    };
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(lines(), expected);
}

TEST_F(MenuBuilderTest, ActionItemsTargetTheBuilderAndOnlyTheTopLevelSwitchesOffAutoEnabling) {
    settings.setAutoAlign(true);
    settings.setFavoriteFolder(1, "/home/me/Work", "Work");
    const auto menu = builder->buildMenu();
    EXPECT_FALSE(menu->autoenablesItems);
    int actionItems = 0;
    for (const MenuItem* item : test::allItems(*menu)) {
        if (item->submenu) {
            EXPECT_TRUE(item->submenu->autoenablesItems) << item->title;
        }
        if (item->action.empty()) {
            EXPECT_TRUE(item->target.expired()) << item->title;
            continue;
        }
        ++actionItems;
        EXPECT_EQ(item->target.lock(), std::static_pointer_cast<MenuTarget>(builder)) << item->title;
    }
    // Guards against a menu without action items, for which the loop would have checked no target.
    EXPECT_GT(actionItems, 0);
}

// The effective interval is the custom one when that is switched on, else the stored preset. A
// missing value gives 60 seconds in either case, so custom without a number shows 1 min although
// 300 is stored; a preset below a second does the same. The mark compares seconds, not titles: 90
// / 60 truncates to 1 and shows as 1 min, yet the 1 min choice stays unmarked.
TEST_F(MenuBuilderTest, TimerToggleAndIntervalMarksFollowTheEffectiveInterval) {
    struct Case {
        const char* story;
        std::optional<double> interval;  // "autoAlignInterval"
        bool useCustom;
        std::optional<double> custom;    // "customInterval"
        std::string toggle;
        std::optional<std::string> checked;
    } cases[] = {
        {"preset 300", 300.0, false, std::nullopt, "5 min", "5 min"},
        {"custom 30 is a preset", 300.0, true, 30.0, "30 s", "30 s"},
        {"custom 45", 300.0, true, 45.0, "45 s", std::nullopt},
        {"custom on, none stored", 300.0, true, std::nullopt, "1 min", "1 min"},
        {"absent", std::nullopt, false, std::nullopt, "1 min", "1 min"},
        {"zero", 0.0, false, std::nullopt, "1 min", "1 min"},
        {"negative", -5.0, false, std::nullopt, "1 min", "1 min"},
        {"90 truncates to a minute", 90.0, false, std::nullopt, "1 min", std::nullopt},
        // Below a second reads as the default, the same as the timer's period.
        {"a nanosecond", 1e-9, false, std::nullopt, "1 min", "1 min"},
        // A long interval is shown as it runs.
        {"custom of two days", 300.0, true, 172800.0, "2880 min", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.story);
        fake.defaults->setBool(true, "autoAlign");
        // The rows share one store, so an absent value has to be written as absent, or the
        // previous row's number would remain. Using the raw keys also lets zero and negative
        // numbers get there unaltered.
        fake.defaults->setObject(c.interval ? std::optional<DefaultsValue>(*c.interval) : std::nullopt,
                                 "autoAlignInterval");
        fake.defaults->setBool(c.useCustom, "useCustomInterval");
        fake.defaults->setObject(c.custom ? std::optional<DefaultsValue>(*c.custom) : std::nullopt, "customInterval");

        Lines expected = {
            kAlarm + "Auto-Align: On (every " + c.toggle + ") [on] action=toggleTimer",
            kStopwatch + "Interval",
        };
        for (const auto& [title, seconds] :
             {std::pair{"10 s", "10"}, std::pair{"30 s", "30"}, std::pair{"1 min", "60"}, std::pair{"5 min", "300"}}) {
            // An empty optional compares unequal to each title, so a row whose interval is no
            // preset expects no mark.
            expected.push_back(std::string("| ") + title + (c.checked == title ? " [on]" : "") +
                               " action=selectInterval: obj=" + seconds);
        }
        EXPECT_EQ(from(kAlarm, 6), expected);
    }
}

// The mode, the named slot and its timer flag would all show with the timer on. They are stored
// here to prove that the timer switch alone decides.
TEST_F(MenuBuilderTest, TimerOffShowsOnlyTheToggleBeforeTheSeparator) {
    settings.setTimerAlignMode(TimerAlignMode::desktop);
    nameSlot(1, "Work");
    settings.setTimerFavorite(1, true);
    const Lines all = lines();
    const auto toggle = std::find(all.begin(), all.end(), kPause + "Auto-Align: Off action=toggleTimer");
    ASSERT_NE(toggle, all.end());
    EXPECT_EQ(*(toggle - 1), "-----");
    EXPECT_EQ(*(toggle + 1), "-----");
    EXPECT_EQ(*(toggle + 2), kSortByName.front());
}

// The stored text is no known mode. The parent's title and the check mark must both use the
// fallback, so that the two agree.
TEST_F(MenuBuilderTest, AnUnknownTimerModeReadsAsActiveWindowOrDesktop) {
    settings.setAutoAlign(true);
    fake.defaults->setObject("sometimes", "timerAlignMode");
    EXPECT_EQ(section(kIndentedTarget + "Aligns:"),
              (Lines{
                  kIndentedTarget + "Aligns: Active Window, or the Desktop",
                  "| Active Window, or the Desktop [on] action=selectTimerMode: obj=active_window_or_desktop",
                  "| Active Window action=selectTimerMode: obj=active_window",
                  "| Desktop action=selectTimerMode: obj=desktop",
                  "| Everything action=selectTimerMode: obj=everything",
              }));
}

// The items depend on which slots are named, the number in the title on the stored set, so the two
// can differ: with 2 and 7 stored and only slot 2 named, the title says (2) above a single item.
// With the set empty, the number is left out instead of reading (0).
TEST_F(MenuBuilderTest, TimerFavouritesListNamedSlotsAndCountEveryStoredNumber) {
    settings.setAutoAlign(true);
    const std::string parent = kIndentedStar + "Favourites on the Timer";

    // No named slot: no submenu, whatever the set holds.
    settings.setTimerFavorite(7, true);
    EXPECT_TRUE(section(parent).empty());

    // Slot 2 is named (its folder is never looked up here); 7 still counts.
    nameSlot(2, "Photos");
    settings.setTimerFavorite(2, true);
    EXPECT_EQ(section(parent), (Lines{parent + " (2)", "| Photos [on] action=toggleTimerFavorite: tag=2"}));
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 0);

    nameSlot(4, "Music");
    settings.setTimerFavorite(2, false);
    settings.setTimerFavorite(7, false);
    EXPECT_EQ(section(parent), (Lines{parent, "| Photos action=toggleTimerFavorite: tag=2",
                                      "| Music action=toggleTimerFavorite: tag=4"}));
}

TEST_F(MenuBuilderTest, AResolvedFavouriteGetsItsAlignItemSortSubmenuAndDeleteItem) {
    settings.setFavoriteFolder(3, "/home/me/Work", "Work");
    // Slot 5 tells two conditions apart: its folder earns it the sort submenu and the delete item,
    // but without a name it gets no align item at the top, and its entry still reads as not set.
    settings.setFavoriteFolder(5, "/home/me/Loose", std::nullopt);  // a folder without a name
    const Lines all = lines();
    EXPECT_EQ(all.at(4), kStar + "Work action=alignFavorite: tag=3");
    EXPECT_EQ(all.at(5), kTarget + "Align Everything action=alignAll");

    // The parameter own is the folder's own sort order. Without one, the default entry carries the
    // mark; that entry has no represented object, which is how choosing it comes to pass none to
    // the delegate.
    const auto folderSort = [](int slot, std::optional<SortType> own) {
        const std::string tag = " tag=" + std::to_string(slot);
        Lines block = {"| " + kIndentedFolder + "Sort This Folder by",
                       std::string("| | Default (global sort)") + (own ? "" : " [on]") + " action=setFolderSortType:" +
                           tag,
                       "| | -----"};
        for (const auto& [sortType, title] : {std::pair<SortType, const char*>{SortType::name, "Name"},
                                              {SortType::type, "Kind"},
                                              {SortType::modificationDate, "Date Modified"},
                                              {SortType::creationDate, "Date Created"},
                                              {SortType::size, "Size"}}) {
            block.push_back(std::string("| | ") + title + (own == sortType ? " [on]" : "") +
                            " action=setFolderSortType:" + tag + " obj=" + std::string(sortType.rawValue()));
        }
        block.push_back("|    Remove Favourite " + std::to_string(slot) + " action=clearFavorite:" + tag);
        return block;
    };
    const auto expectedSubmenu = [&](std::optional<SortType> ownOfSlot3) {
        Lines expected = {kStar + "Favourite Folders"};
        for (int slot = 1; slot <= 5; ++slot) {
            const std::string n = std::to_string(slot);
            const std::string name = slot == 3 ? "Work" : "(not set) \u2014 choose a folder\u2026";
            expected.push_back("| " + n + ". " + name + " action=chooseFavorite: tag=" + n);
            if (slot == 3 || slot == 5) {
                const Lines block = folderSort(slot, slot == 3 ? ownOfSlot3 : std::nullopt);
                expected.insert(expected.end(), block.begin(), block.end());
            }
            if (slot < 5) expected.push_back("| -----");
        }
        return expected;
    };

    EXPECT_EQ(section(kStar + "Favourite Folders"), expectedSubmenu(std::nullopt));
    // The dictionary is keyed by folder path, so only slot 3 changes. Raw values are matched
    // exactly: "size" moves the mark to the Size entry, while "Size" with a capital is unknown and
    // leaves the folder on the default.
    fake.defaults->setObject(DefaultsValue::Dictionary{{"/home/me/Work", DefaultsValue("size")}}, "folderSortTypes");
    EXPECT_EQ(section(kStar + "Favourite Folders"), expectedSubmenu(SortType::size));
    fake.defaults->setObject(DefaultsValue::Dictionary{{"/home/me/Work", DefaultsValue("Size")}}, "folderSortTypes");
    EXPECT_EQ(section(kStar + "Favourite Folders"), expectedSubmenu(std::nullopt));
}

TEST_F(MenuBuilderTest, FolderAccessesOfABuildAreAllEndedWhenItReturns) {
    settings.setFavoriteFolder(1, "/home/me/Work", "Work");
    settings.setFavoriteFolder(2, "/home/me/Photos", "Photos");
    const auto menu = builder->buildMenu();
    // Each folder is resolved once for its align item and once for its submenu.
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 4);
    // The menu is still held here, so the accesses end with the build and not with the menu.
    // Together the two zeros show that each start had exactly one stop.
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
    EXPECT_EQ(fake.bookmarks->unbalancedStops(), 0);
}

TEST_F(MenuBuilderTest, AFavouriteWhoseFolderNoLongerResolvesKeepsOnlyItsNamedEntries) {
    settings.setAutoAlign(true);
    settings.setFavoriteFolder(2, "/gone", "Gone");
    fake.bookmarks->unresolvable.insert("/gone");
    // Has to follow setFavoriteFolder, which stores the path. With the bookmark unresolvable as
    // well, nothing leads to the folder any more, while the name is still there.
    fake.defaults->removeObjectForKey(Settings::favoritePathKey(2));  // no stored path to fall back on

    const Lines all = lines();
    EXPECT_EQ(all.at(4), kTarget + "Align Everything action=alignAll");  // no align item for it
    EXPECT_EQ(section(kIndentedStar + "Favourites on the Timer"),
              (Lines{kIndentedStar + "Favourites on the Timer", "| Gone action=toggleTimerFavorite: tag=2"}));
    const Lines favorites = section(kStar + "Favourite Folders");
    const auto slot2 = std::find(favorites.begin(), favorites.end(), "| 2. Gone action=chooseFavorite: tag=2");
    ASSERT_NE(slot2, favorites.end());
    // A separator right after the slot's item means that neither the sort submenu nor the delete
    // item was added.
    EXPECT_EQ(*(slot2 + 1), "| -----");
    EXPECT_EQ(favorites.size(), 10u);  // the parent, five slot items, four separators
}

TEST_F(MenuBuilderTest, TheSortSectionAndOptionsFollowThePreferences) {
    settings.setSortType(SortType::creationDate);
    settings.setShowNotifications(false);
    settings.setAutoAlignOnFolderOpen(false);
    settings.setLaunchAtLogin(true);
    settings.setCustomHotKeyCode(40);
    // 0x300 is Shift 512 plus Command 256, and code 40 is K.
    settings.setCustomHotKeyModifiers(0x300);
    EXPECT_EQ(section(kFolder + "Sort by:"),
              (Lines{kFolder + "Sort by: Date Created", "| Name action=changeSortType: obj=name",
                     "| Kind action=changeSortType: obj=type",
                     "| Date Modified action=changeSortType: obj=modification_date",
                     "| Date Created [on] action=changeSortType: obj=creation_date",
                     "| Size action=changeSortType: obj=size"}));
    const Lines all = lines();
    const auto options = std::find(all.begin(), all.end(),
                                   kClosedFolder + "Align Folders When Opened action=toggleAutoAlignOnFolderOpen");
    ASSERT_NE(options, all.end());
    EXPECT_EQ(Lines(options + 1, options + 4),
              (Lines{kBell + "Show Notifications action=toggleNotifications",
                     kRocket + "Launch at Login [on] action=toggleLaunchAtLogin",
                     kKeyboard + "Hot Key: \u21E7\u2318K\u2026 action=configureHotKey"}));
}

// The action stays the same and only the title changes. Showing the stored shortcut would promise
// a key the program cannot grab, so the loop at the end makes sure that no line mentions it.
TEST_F(MenuBuilderTest, WithoutAGlobalGrabTheHotKeyItemPointsToTheDesktopsShortcuts) {
    fake.hotKeys->available = false;
    const Lines all = lines();
    EXPECT_NE(std::find(all.begin(), all.end(),
                        kKeyboard + "Hot Key: bind \u201Cquorvel align window\u201D in your keyboard settings\u2026"
                                    " action=configureHotKey"),
              all.end());
    for (const auto& line : all) EXPECT_EQ(line.find("\u2325\u2318G"), std::string::npos) << line;
}

// Fractions are cut off, not rounded: 59.9 gives 59 s, and 3599 / 60 = 59.98 gives 59 min.
// Converting a NaN, an infinity or 1e300 to an integer is undefined in C++, so such values have to
// be caught before the conversion.
TEST(MenuBuilderIntervalTitle, WholeSecondsBelowAMinuteElseWholeMinutes) {
    const auto localizer = test::FakePlatform::englishLocalizer();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* title;
    } cases[] = {
        {10, "10 s"}, {45, "45 s"}, {59.9, "59 s"}, {60, "1 min"}, {90, "1 min"}, {300, "5 min"}, {3599, "59 min"},
        // No integer to show: the 60-second default.
        {std::nan(""), "1 min"}, {inf, "1 min"}, {-inf, "1 min"}, {1e300, "1 min"}, {-1e300, "1 min"},
    };
    for (const auto& c : cases) EXPECT_EQ(MenuBuilder::intervalTitle(c.seconds, *localizer), c.title) << c.seconds;
}

}  // namespace
}  // namespace quorvel
