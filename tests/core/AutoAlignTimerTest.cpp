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
                 // Out of bounds: the default period, as the menu shows it.
                 {DefaultsValue(1e-9), 60.0}, {DefaultsValue(1e300), 60.0}};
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

// A timer favourite with its own sort type comes to the front when it is
// aligned. The next tick must not align that window by the global sort and
// then by its own again: the icons would flip on every tick.
TEST_F(AutoAlignTimerTest, TheFrontWindowKeepsItsFoldersOwnSortWhenAFavoriteHasOne) {
    addFavorite(2, "/fav/two", "Two");
    settings.setSortTypeForFolder(SortType::size, "/fav/two");
    settings.setTimerFavorite(2, true);
    settings.setTimerAlignMode(TimerAlignMode::activeWindow);
    launch();

    // Favourite in front: the front window is aligned by its folder's sort.
    fake.mainQueue->advance(60);
    EXPECT_EQ(allRuns(), Lines{"windowPaths"});  // the favourite waits for the front window's turn
    answer(0, "/fav/two/|||/other/");
    EXPECT_EQ(allRuns(), (Lines{"windowPaths", "frontWindow size", "openFolder /fav/two size"}));
    answer(1, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Active Window | \u2705 Aligned by Name"});

    // Another folder in front, or none: the global sort, as for any tick.
    fake.mainQueue->advance(60);
    answer(3, "/other/|||/fav/two/");
    fake.mainQueue->advance(60);
    answer(6, "");
    EXPECT_EQ(run(4), "frontWindow name");
    EXPECT_EQ(run(7), "frontWindow name");

    // A read that fails is no reason to skip the tick.
    fake.mainQueue->advance(60);
    fail(9, "Finder is busy");
    EXPECT_EQ(run(10), "frontWindow name");
    EXPECT_EQ(run(11), "openFolder /fav/two size");

    // Without a favourite of its own sort (or for the desktop), no read is made.
    settings.setSortTypeForFolder(SortType::name, "/fav/two");  // the global sort: nothing to undo
    fake.mainQueue->advance(60);
    EXPECT_EQ(run(12), "frontWindow name");
    settings.setSortTypeForFolder(SortType::size, "/fav/two");
    settings.setTimerAlignMode(TimerAlignMode::desktop);
    fake.mainQueue->advance(60);
    EXPECT_EQ(run(14), "desktop name");
    EXPECT_EQ(runs(), 16u);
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
