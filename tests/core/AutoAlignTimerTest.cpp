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
    } cases[] = {{DefaultsValue(300.0), 300.0}, {DefaultsValue(0.0), 60.0}, {std::nullopt, 60.0}};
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
