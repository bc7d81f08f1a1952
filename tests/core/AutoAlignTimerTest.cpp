#include "AppWorld.h"

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;

class AutoAlignTimerTest : public AppTest {
protected:
    void SetUp() override {
        grant();
        settings.setAutoAlignOnFolderOpen(false);
        settings.setAutoAlign(true);
    }
    std::size_t ticks() const { return static_cast<std::size_t>(fake.log->count("\u23F0 Timer fired - mode: active_window_or_desktop")); }
};

TEST_F(AutoAlignTimerTest, TicksEveryIntervalTheFirstOneFullIntervalAfterTheRestart) {
    struct Case {
        std::optional<DefaultsValue> stored;
        double period;
    } cases[] = {{DefaultsValue(300.0), 300.0}, {DefaultsValue(0.0), 60.0}, {std::nullopt, 60.0},
                 // Below a second: the default period, as the menu shows it.
                 {DefaultsValue(1e-9), 60.0},
                 // A long interval is kept: two days.
                 {DefaultsValue(172800.0), 172800.0}};
    for (const auto& c : cases) {
        AppWorld world;
        world.grant();
        world.settings.setAutoAlignOnFolderOpen(false);
        world.settings.setAutoAlign(true);
        world.fake.defaults->setObject(c.stored, "autoAlignInterval");
        world.launch();
        world.fake.mainQueue->advance(c.period - 1);
        EXPECT_EQ(world.runs(), 0u);
        world.fake.mainQueue->advance(1);
        EXPECT_EQ(world.allRuns(), Lines{"frontWindowOrDesktop name"});
        world.fake.mainQueue->advance(c.period);
        EXPECT_EQ(world.runs(), 2u);
    }
}

TEST_F(AutoAlignTimerTest, AnUnknownModeIsLoggedAndRunAsWindowOrDesktop) {
    fake.defaults->setObject(DefaultsValue("sideways"), "timerAlignMode");
    launch();
    fake.mainQueue->advance(60);
    EXPECT_EQ(ticks(), 1u);
    EXPECT_EQ(allRuns(), Lines{"frontWindowOrDesktop name"});
    answer(0, "DESKTOP");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Desktop | \u2705 Aligned by Name"});
    fake.mainQueue->advance(60);
    answer(1, "NO_WINDOW");  // a success that is no desktop: the active-window title
    EXPECT_EQ(notifications().back(), "Quorvel - Active Window | \u2705 Aligned by Name");
}

TEST_F(AutoAlignTimerTest, ATickAlignsTheModeThenTheIncludedFavoritesInAscendingOrder) {
    addFavorite(1, "/fav/one", "One");
    addFavorite(3, "/fav/three", "Three");
    addFavorite(2, "/fav/two", "Two");
    settings.setSortTypeForFolder(SortType::size, "/fav/three");
    settings.setTimerFavorite(3, true);
    settings.setTimerFavorite(1, true);
    settings.setTimerFavorite(5, true);  // an empty slot stays in the set and is skipped
    settings.setTimerAlignMode(TimerAlignMode::desktop);
    launch();
    fake.log->clear();
    fake.mainQueue->advance(60);
    EXPECT_EQ(allRuns(), (Lines{"desktop name", "openFolder /fav/one name", "openFolder /fav/three size"}));
    const auto lines = log();
    EXPECT_EQ(lines[0], "\u23F0 Timer fired - mode: desktop");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Timer: aligning favorite 1: One"), lines.end());
    EXPECT_LT(std::find(lines.begin(), lines.end(), "Timer: aligning favorite 1: One"),
              std::find(lines.begin(), lines.end(), "Timer: aligning favorite 3: Three"));

    fail(0, "Finder got an error.");
    answer(2, "OK");
    fail(1, "gone");
    // Only the mode's alignment is reported; the favourites post nothing whatever happens.
    EXPECT_EQ(notifications(), Lines{"Quorvel - Desktop | \u274C The icons could not be aligned."});
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
}

// Each tick starts the mode's alignment, then takes the slots in turn: path
// (with its bookmark's own lines), name, log line, alignment.
TEST_F(AutoAlignTimerTest, TheModeStartsFirstThenEachSlotInTurn) {
    addFavorite(1, "/fav/one", "One");
    addFavorite(3, "/fav/three", "Three");
    settings.setSortTypeForFolder(SortType::size, "/fav/three");
    fake.bookmarks->unresolvable.insert("/fav/one");
    fake.bookmarks->stale.insert("/fav/three");
    settings.setTimerFavorite(3, true);
    settings.setTimerFavorite(1, true);
    settings.setTimerAlignMode(TimerAlignMode::desktop);
    launch();
    fake.log->clear();
    fake.mainQueue->advance(60);
    EXPECT_EQ(log(), (Lines{
                         "\u23F0 Timer fired - mode: desktop",
                         "\U0001F5A5 Executing desktop alignment with arrangement: name",
                         "\u274C Erreur r\u00E9solution bookmark pour favori 1: Error Domain=FakeBookmarks Code=4 "
                         "\"The folder could not be found.\" path=/fav/one",
                         "Timer: aligning favorite 1: One",
                         "\U0001F4C2 Opening and aligning folder: /fav/one with arrangement: name",
                         "\u26A0\uFE0F Bookmark p\u00E9rim\u00E9 pour favori 3, recr\u00E9ation...",
                         "Timer: aligning favorite 3: Three",
                         "\U0001F4C2 Opening and aligning folder: /fav/three with arrangement: size",
                     }));
    EXPECT_EQ(allRuns(), (Lines{"desktop name", "openFolder /fav/one name", "openFolder /fav/three size"}));
}

// A favourite with a sort type of its own stays in front after its timer
// alignment. While some folder has its own sort type, the front window's
// folder is read first ("front Finder window", the window the script
// aligns) and decides the sort, so the favourite's icons do not flip at
// every tick; the notification names the sort that was used, and the
// favourites start in the same tick without waiting for the read.
TEST_F(AutoAlignTimerTest, TheFrontWindowIsAlignedByTheSortOfTheFolderItShows) {
    addFavorite(2, "/fav/two", "Two");
    settings.setSortTypeForFolder(SortType::size, "/fav/two");
    settings.setTimerFavorite(2, true);
    settings.setTimerAlignMode(TimerAlignMode::activeWindow);
    launch();

    fake.mainQueue->advance(60);
    EXPECT_EQ(allRuns(), (Lines{"frontWindowPath", "openFolder /fav/two size"}));
    answer(0, "/fav/two/");
    EXPECT_EQ(run(2), "frontWindow size");
    answer(2, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Active Window | \u2705 Aligned by Size"});

    // Another folder in front, none, or a read that fails: the global sort.
    const struct {
        const char* story;
        std::optional<std::string> answer;
    } others[] = {{"another folder", "/other/"}, {"no window", ""}, {"the read failed", std::nullopt}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.story);
        const std::size_t read = runs();
        fake.mainQueue->advance(60);
        EXPECT_EQ(run(read), "frontWindowPath");
        if (other.answer) {
            answer(read, *other.answer);
        } else {
            fail(read, "Finder is busy");
        }
        EXPECT_EQ(run(read + 2), "frontWindow name");
        answer(read + 2, "OK");
        EXPECT_EQ(notifications().back(), "Quorvel - Active Window | \u2705 Aligned by Name");
    }

    // The window-or-desktop mode: the desktop, with no window, by the global sort.
    settings.setTimerAlignMode(TimerAlignMode::activeWindowOrDesktop);
    std::size_t read = runs();
    fake.mainQueue->advance(60);
    answer(read, "/fav/two/");
    EXPECT_EQ(run(read + 2), "frontWindowOrDesktop size");
    answer(read + 2, "WINDOW");
    EXPECT_EQ(notifications().back(), "Quorvel - Active Window | \u2705 Aligned by Size");
    read = runs();
    fake.mainQueue->advance(60);
    answer(read, "");
    answer(read + 2, "DESKTOP");
    EXPECT_EQ(notifications().back(), "Quorvel - Desktop | \u2705 Aligned by Name");

    // No folder sorted otherwise than the global sort: nothing is read.
    settings.setSortType(SortType::size);
    read = runs();
    fake.mainQueue->advance(60);
    EXPECT_EQ(run(read), "frontWindowOrDesktop size");
}

// Without the scripts folder nothing is read: one failure line per
// alignment, as for any tick.
TEST_F(AutoAlignTimerTest, WithoutTheScriptsFolderAFolderSortAddsNoFailureLine) {
    addFavorite(2, "/fav/two", "Two");
    settings.setSortTypeForFolder(SortType::size, "/fav/two");
    settings.setTimerFavorite(2, true);
    settings.setTimerAlignMode(TimerAlignMode::activeWindow);
    launch();
    fake.defaults->removeObjectForKey(ScriptInstaller::bookmarkKey);
    fake.log->clear();
    fake.mainQueue->advance(60);
    fake.mainQueue->drain();
    EXPECT_EQ(log(), (Lines{"\u23F0 Timer fired - mode: active_window", "\u274C Scripts folder not installed",
                            "Timer: aligning favorite 2: Two",
                            "\U0001F4C2 Opening and aligning folder: /fav/two with arrangement: size",
                            "\u274C Scripts folder not installed",
                            "\U0001F4C2 Folder alignment result: success=false, result=Quorvel's scripts folder is "
                            "not set up yet. Choose any alignment command to set it up."}));
    EXPECT_EQ(runs(), 0u);
    EXPECT_EQ(notifications(), Lines{"Quorvel - Active Window | \u274C The icons could not be aligned: Quorvel's "
                                     "scripts folder is not set up yet. Choose any alignment command to set it up."});
}

// The everything mode aligns every window by the global sort and then the
// favourite by its own: its icons would flip at every tick. While some folder
// has a sort of its own, a window on that folder is aligned by that sort in
// the same run, so the favourite's window gets one sort from both runs.
TEST_F(AutoAlignTimerTest, EverythingAlignsAWindowOnAFolderWithItsOwnSortByThatSort) {
    addFavorite(2, "/fav/two", "Two");
    settings.setSortTypeForFolder(SortType::size, "/fav/two");
    settings.setTimerFavorite(2, true);
    settings.setTimerAlignMode(TimerAlignMode::everything);
    launch();
    fake.log->clear();
    fake.mainQueue->advance(60);

    ASSERT_EQ(runs(), 2u);
    EXPECT_EQ(fake.scriptTasks->run(0).scriptText, FinderScripts::everythingByFolderScript("name", {{"/fav/two", "size"}}));
    EXPECT_EQ(run(1), "openFolder /fav/two size");
    EXPECT_EQ(log(), (Lines{"\u23F0 Timer fired - mode: everything",
                            "\U0001F3AF Executing align everything with arrangement: name",
                            "Timer: aligning favorite 2: Two",
                            "\U0001F4C2 Opening and aligning folder: /fav/two with arrangement: size"}));
    answer(0, "OK");
    EXPECT_EQ(log().back(), "\U0001F3AF Align everything result: success=true, result=OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Everything | \u2705 The desktop and all Finder windows are aligned."});
    fake.mainQueue->advance(60);
    fail(2, "Finder got an error.");
    EXPECT_EQ(notifications().back(), "Quorvel - Everything | \u274C The icons could not be aligned.");
}

// Which script a tick in the everything mode runs, by the folders' stored sorts.
TEST_F(AutoAlignTimerTest, EverythingNamesOnlyFoldersSortedOtherwiseThanTheGlobalSort) {
    using FolderTerms = std::vector<FinderScripts::FolderTerm>;
    const struct Case {
        const char* story;
        SortType global;
        std::vector<std::pair<std::string, SortType>> folderSorts;
        std::optional<FolderTerms> named;  // nothing: the plain script, byte for byte
    } cases[] = {
        {"no folder sort", SortType::name, {}, std::nullopt},
        {"a folder sorted as the global sort", SortType::size, {{"/fav/two", SortType::size}}, std::nullopt},
        {"one folder sorted otherwise", SortType::name, {{"/fav/two", SortType::size}},
         FolderTerms{{"/fav/two", "size"}}},
        {"a stored trailing slash, and one folder that needs no branch", SortType::type,
         {{"/fav/two/", SortType::size}, {"/fav/one", SortType::modificationDate}, {"/same", SortType::type}},
         FolderTerms{{"/fav/one", "modification date"}, {"/fav/two", "size"}}},
        {"only a folder no script can name", SortType::name, {{"/caf\xE9", SortType::type}}, std::nullopt},
        {"that folder beside one it can name", SortType::name,
         {{"/caf\xE9", SortType::type}, {"/fav/two", SortType::size}}, FolderTerms{{"/fav/two", "size"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        AppWorld world;
        world.grant();
        world.settings.setAutoAlignOnFolderOpen(false);
        world.settings.setAutoAlign(true);
        world.settings.setTimerAlignMode(TimerAlignMode::everything);
        world.settings.setSortType(c.global);
        for (const auto& [path, sortType] : c.folderSorts) world.settings.setSortTypeForFolder(sortType, path);
        world.launch();
        world.fake.mainQueue->advance(60);
        ASSERT_EQ(world.runs(), 1u);
        const std::string term = FinderScripts::arrangementTerm(c.global);
        EXPECT_EQ(world.fake.scriptTasks->run(0).scriptText,
                  c.named ? FinderScripts::everythingByFolderScript(term, *c.named) : FinderScripts::everythingScript(term));
    }
}

TEST_F(AutoAlignTimerTest, ChangingTheModeTakesEffectAtTheNextTickWithoutARestart) {
    launch();
    const auto timer = app->timer;
    app->selectTimerMode(TimerAlignMode::everything);
    EXPECT_EQ(app->timer, timer);
    fake.mainQueue->advance(60);
    EXPECT_TRUE(fake.log->contains("\u23F0 Timer fired - mode: everything"));
    EXPECT_EQ(allRuns(), Lines{"everything name"});
}

TEST_F(AutoAlignTimerTest, ATickAfterTheControllerIsGoneDoesNothing) {
    launch();
    app.reset();
    fake.mainQueue->advance(600);
    EXPECT_EQ(runs(), 0u);
}

}  // namespace
}  // namespace quorvel::test
