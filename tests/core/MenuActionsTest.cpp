/*
 * Follows a chosen menu item from the builder's performAction to the delegate command it stands
 * for. A recording delegate writes each command down as text, so a test can compare whole
 * sequences of calls. Items are either taken from a built menu and sent through their own target,
 * or made by hand to carry values a real menu would not. The builder refers to its delegate
 * weakly, and two tests look at what follows from that: the delegate's lifetime during a command
 * and silence once it is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "menu/MenuBuilder.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"
#include "support/MenuText.h"

namespace quorvel {
namespace {

using Calls = std::vector<std::string>;

// Writes each command as "name(arguments)".
class RecordingDelegate : public MenuActionDelegate {
public:
    Calls calls;
    // Runs inside quitApp after the call has been recorded; while unset it is skipped.
    std::function<void()> duringQuit;

    void alignActiveWindow() override { record("alignActiveWindow"); }
    void alignDesktop() override { record("alignDesktop"); }
    void alignDownloads() override { record("alignDownloads"); }
    void alignDocuments() override { record("alignDocuments"); }
    void alignFavorite(std::int64_t slot) override { record("alignFavorite", slot); }
    void alignAll() override { record("alignAll"); }
    void toggleTimer() override { record("toggleTimer"); }
    // A stream prints 10.0 as 10, where std::to_string would give 10.000000.
    void selectInterval(double seconds) override {
        std::ostringstream text;
        text << seconds;
        record("selectInterval", text.str());
    }
    void selectTimerMode(TimerAlignMode mode) override { record("selectTimerMode", std::string(mode.rawValue())); }
    void changeSortType(SortType sortType) override { record("changeSortType", std::string(sortType.rawValue())); }
    void chooseFavorite(std::int64_t slot) override { record("chooseFavorite", slot); }
    void clearFavorite(std::int64_t slot) override { record("clearFavorite", slot); }
    void toggleNotifications() override { record("toggleNotifications"); }
    void toggleLaunchAtLogin() override { record("toggleLaunchAtLogin"); }
    void configureHotKey() override { record("configureHotKey"); }
    void setFolderSortType(std::int64_t slot, std::optional<SortType> sortType) override {
        record("setFolderSortType",
               std::to_string(slot) + ", " + (sortType ? std::string(sortType->rawValue()) : std::string("none")));
    }
    void toggleTimerFavorite(std::int64_t slot) override { record("toggleTimerFavorite", slot); }
    void toggleAutoAlignOnFolderOpen() override { record("toggleAutoAlignOnFolderOpen"); }
    void showAbout() override { record("showAbout"); }
    void quitApp() override {
        record("quitApp");
        if (duringQuit) duringQuit();
    }

private:
    void record(const std::string& name, const std::string& arguments = "") {
        calls.push_back(name + "(" + arguments + ")");
    }
    void record(const std::string& name, std::int64_t slot) { record(name, std::to_string(slot)); }
};

class MenuActionsTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    Settings settings{fake.platform()};
    // Menu items hold their target weakly, so the builder must be owned by a shared_ptr for as
    // long as a menu is in use.
    std::shared_ptr<MenuBuilder> builder = std::make_shared<MenuBuilder>(fake.platform(), settings);
    // The builder does not own its delegate; this pointer is what keeps the recorder alive.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    MenuActionsTest() { builder->delegate = delegate; }

    // Chooses an item as a front end does: through the item's target.
    static void choose(const MenuItem& item) {
        const auto target = item.target.lock();
        // Leaves only choose() on failure; the loop in the calling test goes on with the next
        // item.
        ASSERT_TRUE(target) << item.title;
        target->performAction(item);
    }

    // A menu with every kind of item: the timer submenus and one usable favourite.
    std::shared_ptr<Menu> fullMenu() {
        // Switching the timer on adds its submenus. A folder with both path and name in slot 3
        // adds the align, timer, sort and delete entries, so each command has at least one item.
        settings.setAutoAlign(true);
        settings.setFavoriteFolder(3, "/home/me/Work", "Work");
        return builder->buildMenu();
    }

    // Makes a sender without a target, for tests that call performAction directly. The default
    // object is an empty any, which stands for an item that carries no value.
    static MenuItem item(std::string action, std::int64_t tag = 0, std::any object = {}) {
        MenuItem result;
        result.action = std::move(action);
        result.tag = tag;
        result.representedObject = std::move(object);
        return result;
    }
};

TEST_F(MenuActionsTest, EveryItemReachesItsRequirementWithItsSlotOrValue) {
    const auto menu = fullMenu();
    for (const MenuItem* entry : test::allItems(*menu)) {
        // Parents and separators have no action and are passed over. The recorder changes no
        // setting, so choosing one item does not affect the next.
        if (!entry->action.empty()) choose(*entry);
    }
    const Calls expected = {
        "alignActiveWindow()", "alignDesktop()", "alignDownloads()", "alignDocuments()", "alignFavorite(3)",
        "alignAll()", "toggleTimer()",
        "selectInterval(10)", "selectInterval(30)", "selectInterval(60)", "selectInterval(300)",
        "selectTimerMode(active_window_or_desktop)", "selectTimerMode(active_window)", "selectTimerMode(desktop)",
        "selectTimerMode(everything)",
        "toggleTimerFavorite(3)",
        "changeSortType(name)", "changeSortType(type)", "changeSortType(modification_date)",
        "changeSortType(creation_date)", "changeSortType(size)",
        "chooseFavorite(1)", "chooseFavorite(2)", "chooseFavorite(3)",
        "setFolderSortType(3, none)", "setFolderSortType(3, name)", "setFolderSortType(3, type)",
        "setFolderSortType(3, modification_date)", "setFolderSortType(3, creation_date)", "setFolderSortType(3, size)",
        "clearFavorite(3)", "chooseFavorite(4)", "chooseFavorite(5)",
        "toggleAutoAlignOnFolderOpen()", "toggleNotifications()", "toggleLaunchAtLogin()", "configureHotKey()",
        "showAbout()", "quitApp()",
    };
    // This also fixes the order: the items of a submenu come where their parent stands in the
    // menu.
    EXPECT_EQ(delegate->calls, expected);

    std::set<std::string> requirements;
    // Cuts selectInterval(10) down to selectInterval, so repeats collapse. The 20 names left equal
    // the number of commands RecordingDelegate overrides; a command that no item reaches would
    // lower the count.
    for (const auto& call : delegate->calls) requirements.insert(call.substr(0, call.find('(')));
    EXPECT_EQ(requirements.size(), 20u);
    EXPECT_TRUE(fake.log->lines().empty());
}

TEST_F(MenuActionsTest, TheDelegateStaysAliveUntilTheActionReturns) {
    bool destroyed = false;
    struct Watched : RecordingDelegate {
        bool* destroyed;
        explicit Watched(bool* flag) : destroyed(flag) {}
        ~Watched() override { *destroyed = true; }
    };
    auto owner = std::make_shared<Watched>(&destroyed);
    // Takes the place of the fixture's delegate. Owner holds the only share until performAction
    // takes one of its own for the length of the call.
    builder->delegate = owner;
    bool aliveAfterOwnerLetGo = false;
    // The controller's owner lets go of it in the middle of the command.
    owner->duringQuit = [&] {
        owner.reset();
        aliveAfterOwnerLetGo = !destroyed;
    };
    builder->performAction(item("quitApp"));
    EXPECT_TRUE(aliveAfterOwnerLetGo);
    // The share taken for the call is released on return, so nothing keeps the delegate alive any
    // longer.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(builder->delegate.expired());
}

TEST_F(MenuActionsTest, WithoutADelegateEveryItemDoesNothing) {
    const auto menu = fullMenu();
    // The recorder outlives its owning pointer, so any call would still show.
    RecordingDelegate recorder;
    // The deleter does nothing because the recorder lives on the stack. After the reset below, the
    // builder's weak pointer has expired all the same.
    auto owner = std::shared_ptr<RecordingDelegate>(&recorder, [](RecordingDelegate*) {});
    builder->delegate = owner;
    owner.reset();
    for (const MenuItem* entry : test::allItems(*menu)) {
        if (!entry->action.empty()) choose(*entry);
    }
    builder->delegate.reset();  // never set at all
    builder->performAction(item("showAbout"));
    builder->performAction(item("setFolderSortType:", 3));
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(fake.log->lines().empty());
}

// Values are matched by their exact type: an interval must be a double, so the string 300 or an
// enum value is ignored. The folder sort differs because having no value means something there: a
// missing object and one of a foreign type both arrive as none.
TEST_F(MenuActionsTest, AValueOfTheWrongKindIsIgnoredAndTheFolderDefaultPassesNone) {
    const struct {
        MenuItem sender;
        Calls calls;
    } cases[] = {
        {item("selectInterval:", 0, 300.0), {"selectInterval(300)"}},
        {item("selectInterval:"), {}},
        {item("selectInterval:", 0, std::string("300")), {}},
        {item("selectInterval:", 0, TimerAlignMode(TimerAlignMode::desktop)), {}},
        {item("selectTimerMode:", 0, SortType(SortType::size)), {}},
        {item("selectTimerMode:"), {}},
        {item("changeSortType:", 0, TimerAlignMode(TimerAlignMode::desktop)), {}},
        {item("changeSortType:", 0, 1.0), {}},
        {item("setFolderSortType:", 3), {"setFolderSortType(3, none)"}},
        {item("setFolderSortType:", 3, SortType(SortType::size)), {"setFolderSortType(3, size)"}},
        {item("setFolderSortType:", 2, TimerAlignMode(TimerAlignMode::desktop)), {"setFolderSortType(2, none)"}},
        {item("alignFavorite:", 4), {"alignFavorite(4)"}},
        {item("noSuchAction:", 4), {}},
        {item(""), {}},
    };
    for (const auto& c : cases) {
        delegate->calls.clear();
        builder->performAction(c.sender);
        EXPECT_EQ(delegate->calls, c.calls) << "action " << c.sender.action;
    }
}

}  // namespace
}  // namespace quorvel
