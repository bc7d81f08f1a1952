/*
 * Checks how Settings turns stored preferences into usable values, what it falls back to when a
 * value is absent or unusable, and which keys its setters write. A Settings object is built on top
 * of a FakePlatform, and its construction may already rewrite an old sort title. The tests
 * therefore compare the getters with the raw store and the log, because a correct reading can
 * still hide an unwanted write. Table tests give each row its own platform, so neither entries nor
 * log lines carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    // Construction runs the sort title migration against the store, so a test fills or swaps the
    // store before calling this.
    Settings make() { return Settings(fake.platform()); }
};

TEST_F(SettingsTest, AnEmptyStoreReadsEveryDefault) {
    const Settings settings = make();
    EXPECT_EQ(settings.sortType(), SortType::name);
    EXPECT_FALSE(settings.autoAlign());
    EXPECT_EQ(settings.timerAlignMode(), TimerAlignMode::activeWindowOrDesktop);
    EXPECT_EQ(settings.autoAlignInterval(), 60.0);
    EXPECT_TRUE(settings.showNotifications());
    EXPECT_TRUE(settings.autoAlignOnFolderOpen());
    EXPECT_FALSE(settings.launchAtLogin());
    EXPECT_EQ(settings.customHotKeyCode(), 5u);
    // 2304 is 0x900: the option bit 0x800 plus the command bit 0x100, which are the two symbols
    // before G in the display string.
    EXPECT_EQ(settings.customHotKeyModifiers(), 2304u);
    EXPECT_EQ(settings.hotKeyDisplayString(), "\u2325\u2318G");
    EXPECT_TRUE(settings.timerIncludedFavorites().empty());
    EXPECT_TRUE(fake.defaults->snapshot().empty());  // reading writes nothing
    EXPECT_TRUE(fake.log->lines().empty());
}

TEST_F(SettingsTest, UnparsableStoredValuesReadAsTheirDefaults) {
    // An English title is neither a raw value like "size" nor a French title that the constructor
    // migrates, so it reaches the getter unchanged.
    fake.defaults->setObject(DefaultsValue("Size"), "sortType");
    fake.defaults->setObject(DefaultsValue("active_window_or"), "timerAlignMode");
    const Settings settings = make();
    EXPECT_EQ(settings.sortType(), SortType::name);
    EXPECT_EQ(settings.timerAlignMode(), TimerAlignMode::activeWindowOrDesktop);
    EXPECT_EQ(fake.defaults->stringForKey("sortType"), "Size");  // left as stored
}

// With nothing stored these flags read as true, so the first toggle has to store an explicit
// false. If an absent value were taken for false, that toggle would write true and the user would
// see no change.
TEST_F(SettingsTest, DefaultTrueFlagsAreSwitchedOffByTheFirstToggle) {
    Settings settings = make();
    settings.setShowNotifications(!settings.showNotifications());
    settings.setAutoAlignOnFolderOpen(!settings.autoAlignOnFolderOpen());
    EXPECT_EQ(fake.defaults->objectForKey("showNotifications"), DefaultsValue(false));
    EXPECT_EQ(fake.defaults->objectForKey("autoAlignOnFolderOpen"), DefaultsValue(false));
    settings.setShowNotifications(!settings.showNotifications());
    EXPECT_EQ(fake.defaults->objectForKey("showNotifications"), DefaultsValue(true));
}

// The constructor does the migration, so each row stores its text before building Settings. Text
// that is not a known French title must survive byte for byte and leave no log line.
TEST_F(SettingsTest, LegacyFrenchSortTitlesAreMigratedOnceAtCreation) {
    struct Case {
        std::string stored;
        std::string afterwards;
        bool logged;
    } cases[] = {
        {"Date de cr\u00e9ation", "creation_date", true},
        {"Date de cre\u0301ation", "creation_date", true},  // decomposed accent
        {"Type", "type", true},
        {"Taille", "size", true},
        {"creation_date", "creation_date", false},
        {"Size", "Size", false},  // an English title is left alone
        {"whatever", "whatever", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        test::FakePlatform world;
        world.defaults->setObject(DefaultsValue(c.stored), "sortType");
        Settings settings(world.platform());
        EXPECT_EQ(world.defaults->stringForKey("sortType"), c.afterwards);
        if (c.logged) {
            EXPECT_EQ(world.log->lines(), (std::vector<std::string>{"\u2705 Migrated sortType from '" + c.stored +
                                                                    "' to '" + c.afterwards + "'"}));
        } else {
            EXPECT_TRUE(world.log->lines().empty());
        }
        // The second object reads what the first one left. "Taille" has become "size" by then,
        // which is no French title, so the log still holds one line.
        Settings again(world.platform());  // a later start changes nothing
        EXPECT_EQ(world.log->lines().size(), c.logged ? 1u : 0u);
    }
}

// Records the key of every write, in order.
class WriteOrderStore : public MemoryDefaultsStore {
public:
    // Notes the key before forwarding, so the values remain readable through the base class.
    // Removals passed as an empty optional are noted too.
    void setObject(const std::optional<DefaultsValue>& value, const std::string& key) override {
        writes.push_back(key);
        MemoryDefaultsStore::setObject(value, key);
    }
    std::vector<std::string> writes;
};

TEST_F(SettingsTest, IntervalWritesFollowThePresetRuleInKeyOrder) {
    const auto store = std::make_shared<WriteOrderStore>();
    // The store is swapped before make(), so that Settings is built on the recording one.
    fake.defaults = store;
    Settings settings = make();
    // 45 is not a preset, so it writes three keys; 300 is one, so it writes only the interval and
    // the flag and leaves customInterval alone.
    settings.setAutoAlignInterval(45);
    settings.setAutoAlignInterval(300);
    EXPECT_EQ(store->writes, (std::vector<std::string>{"autoAlignInterval", "customInterval", "useCustomInterval",
                                                       "autoAlignInterval", "useCustomInterval"}));

    // Emptying the store drops the 45 written above; otherwise the check that a preset leaves
    // customInterval absent could not hold.
    fake.defaults->replaceAll({});
    settings.setAutoAlignInterval(30);
    EXPECT_EQ(fake.defaults->objectForKey("autoAlignInterval"), DefaultsValue(30.0));
    EXPECT_EQ(fake.defaults->objectForKey("useCustomInterval"), DefaultsValue(false));
    EXPECT_EQ(fake.defaults->objectForKey("customInterval"), std::nullopt);
    EXPECT_EQ(settings.autoAlignInterval(), 30.0);

    settings.setAutoAlignInterval(45);
    EXPECT_EQ(fake.defaults->objectForKey("customInterval"), DefaultsValue(45.0));
    EXPECT_EQ(fake.defaults->objectForKey("useCustomInterval"), DefaultsValue(true));
    EXPECT_EQ(settings.autoAlignInterval(), 45.0);

    // Going back to a preset clears the flag but keeps the 45, so the getter must follow the flag
    // and not the mere presence of customInterval.
    settings.setAutoAlignInterval(60);
    EXPECT_EQ(fake.defaults->objectForKey("useCustomInterval"), DefaultsValue(false));
    EXPECT_EQ(fake.defaults->objectForKey("customInterval"), DefaultsValue(45.0));
    EXPECT_EQ(settings.autoAlignInterval(), 60.0);
}

// An interval is usable when it is finite and at least one second. NaN needs its own row because
// every ordered comparison with it is false, so a lone "less than one" test would let it through.
TEST_F(SettingsTest, UnusableStoredIntervalsReadAsSixtySeconds) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        bool useCustom;
        std::optional<DefaultsValue> stored;
        double expected;
    } cases[] = {
        {"absent", false, std::nullopt, 60.0},
        {"zero", false, DefaultsValue(0.0), 60.0},
        {"negative", false, DefaultsValue(-5.0), 60.0},
        {"nan", false, DefaultsValue(std::nan("")), 60.0},
        {"infinity", false, DefaultsValue(inf), 60.0},
        // Below a second the timer would fire on every turn of the event loop.
        {"a nanosecond", false, DefaultsValue(1e-9), 60.0},
        {"just under a second", false, DefaultsValue(0.999), 60.0},
        {"one second", false, DefaultsValue(1.0), 1.0},
        // Long intervals are kept as stored, however long.
        {"one day", false, DefaultsValue(86400.0), 86400.0},
        {"just over a day", false, DefaultsValue(86400.5), 86400.5},
        {"huge", false, DefaultsValue(1e300), 1e300},
        {"custom huge", true, DefaultsValue(1e300), 1e300},
        {"custom infinity", true, DefaultsValue(inf), 60.0},
        {"integer", false, DefaultsValue(std::int64_t{120}), 120.0},
        {"text", false, DefaultsValue("soon"), 60.0},
        {"custom absent", true, std::nullopt, 60.0},
        {"custom 45", true, DefaultsValue(45.0), 45.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::FakePlatform world;
        world.defaults->setBool(c.useCustom, "useCustomInterval");
        // The flag decides which key is read, so the value goes under that key alone. A getter
        // that looked at the other key would find nothing and return 60, failing rows such as
        // "custom 45".
        world.defaults->setObject(c.stored, c.useCustom ? "customInterval" : "autoAlignInterval");
        EXPECT_EQ(Settings(world.platform()).autoAlignInterval(), c.expected);
    }
}

TEST_F(SettingsTest, LoginItemFailureIsLoggedAndChangesNothingElse) {
    Settings settings = make();
    // Storing the preference does not touch the login item: the calls recorded below come from the
    // two applyLoginItem calls alone.
    settings.setLaunchAtLogin(true);
    settings.applyLoginItem(true);
    settings.applyLoginItem(false);
    EXPECT_EQ(fake.loginItem->calls, (std::vector<std::string>{"register", "unregister"}));
    EXPECT_TRUE(fake.log->lines().empty());

    // The error carries a short and a detailed text; the log line must use the detailed one.
    fake.loginItem->failure = PlatformError{"short", "Error Domain=SMAppServiceErrorDomain Code=1 \"refused\""};
    settings.applyLoginItem(true);
    EXPECT_EQ(fake.log->lines(),
              (std::vector<std::string>{
                  "\u274C Erreur lancement au d\u00E9marrage: Error Domain=SMAppServiceErrorDomain Code=1 \"refused\""}));
    // The stored wish stays true although registering failed, so the preference does not tell
    // whether the login item is in place.
    EXPECT_TRUE(settings.launchAtLogin());
}

}  // namespace
}  // namespace quorvel
