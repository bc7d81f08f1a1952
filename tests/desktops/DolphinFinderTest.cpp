// The Dolphin backend's logic over fakes of the display and of Dolphin's bus
// interface, driven by the scripts the app generates.
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/dolphin/DolphinFinder.h"
#include "desktops/dolphin/DolphinTerms.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::dolphin {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeSession;

// Dolphin on the bus: its windows, the folder each shows, and the actions
// triggered in each ("0x600001 sort_by_size").
class FakeDolphinBus final : public DolphinBus {
public:
    std::vector<DolphinWindow> open;
    std::map<std::uint32_t, std::string> shows;  // the URI each window shows
    std::vector<std::string> actions;
    std::optional<std::string> unknownAction;  // Dolphin lacks it
    std::vector<std::string> opened;

    Expected<std::vector<DolphinWindow>> windows() override { return open; }
    Expected<bool> isUrlOpen(const DolphinWindow& window, const std::string& uri) override {
        return shows[window.x11Id] == uri;
    }
    std::optional<PlatformError> activateAction(const DolphinWindow& window, const std::string& action) override {
        if (action == unknownAction) return PlatformError::withMessage("Can't trigger Dolphin's action " + action);
        actions.push_back(std::to_string(window.x11Id) + " " + action);
        return std::nullopt;
    }
    std::optional<PlatformError> openDirectory(const DolphinWindow& window, const std::string& uri) override {
        opened.push_back(std::to_string(window.x11Id) + " " + uri);
        return std::nullopt;
    }
};

constexpr std::uint32_t kTerminal = 0x400001;

class DolphinFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        windows.stack.push_back({{kTerminal, "XTerm", "bash", "xterm"}, false, std::nullopt, {}});
        windows.active = kTerminal;
        finder = std::make_unique<DolphinFinder>(bus, windows, desktop());
    }

    // A Dolphin window on the folder, on top of the others, titled as the window manager shows it.
    std::uint32_t addDolphin(const std::string& folder, const std::string& title = "") {
        const std::uint32_t id = 0x600000 + static_cast<std::uint32_t>(windows.stack.size());
        windows.stack.insert(windows.stack.begin(),
                             {{id, "dolphin", title.empty() ? folder + " \u2014 Dolphin" : title, "dolphin"},
                              false,
                              std::nullopt,
                              {}});
        bus.open.push_back({"org.kde.dolphin-42", "/dolphin/Dolphin_" + std::to_string(bus.open.size() + 1), id});
        bus.shows[id] = fileUri(folder);
        return id;
    }

    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    FakeSession windows;
    FakeDolphinBus bus;
    std::unique_ptr<DolphinFinder> finder;
};

TEST(DolphinTerms, AFullPathTitleGivesItsFolder) {
    struct Case {
        const char* title;
        const char* folder;  // nothing for a title without a full path
    };
    const Case cases[] = {
        {"/home/u/Work \u2014 Dolphin", "/home/u/Work"},
        {"/home/u/a \u2014 b \u2014 Dolphin", "/home/u/a \u2014 b"},
        {"/home/u/Work", "/home/u/Work"},
        {"/ \u2014 Dolphin", "/"},
        {"Work \u2014 Dolphin", nullptr},
        {"\u2014 Dolphin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto folder = folderFromDolphinTitle(c.title);
        if (c.folder == nullptr) {
            EXPECT_FALSE(folder);
        } else {
            EXPECT_EQ(folder, c.folder);
        }
    }
    EXPECT_EQ(fileUri("/home/u/a b/\u00e9%"), "file:///home/u/a%20b/%C3%A9%25");
}

TEST_F(DolphinFinderTest, AligningAFolderTriggersItsWindowsActionsWithoutMovingTheFocus) {
    const std::string work = makeFolder("home/Work");
    const std::string other = makeFolder("home/Other");
    const std::uint32_t workWindow = addDolphin(work);
    addDolphin(other);
    const std::string id = std::to_string(workWindow);

    const auto outcome = run(FinderScripts::openedFolderScript(work, "modification date"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_THAT(bus.actions, ElementsAre(id + " icons", id + " sort_by_modificationtime", id + " descending",
                                         id + " sort_by_modificationtime", id + " descending"));
    EXPECT_TRUE(windows.events.empty());  // no focus, no keystroke
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, other + "/|||" + work + "/");
}

TEST_F(DolphinFinderTest, EachCriterionHasItsActionAndDirection) {
    const std::string work = makeFolder("home/Work");
    const std::string id = std::to_string(addDolphin(work));
    struct Case {
        const char* term;
        const char* sortAction;
        const char* direction;
    };
    const Case cases[] = {
        {"name", "sort_by_text", "ascending"},
        {"kind", "sort_by_type", "ascending"},
        {"size", "sort_by_size", "descending"},
        {"modification date", "sort_by_modificationtime", "descending"},
        {"creation date", "sort_by_creationtime", "descending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        bus.actions.clear();
        const auto outcome = run("tell application \"Finder\" to clean up front Finder window by " +
                                 std::string(c.term));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_THAT(bus.actions, ElementsAre(id + " " + c.sortAction, id + " " + c.direction));
    }
}

TEST_F(DolphinFinderTest, AWindowAnswersTheViewAndOrderSetInIt) {
    const int id = static_cast<int>(addDolphin(makeFolder("home/Work")));
    EXPECT_EQ(*finder->viewKindOf(id), finder::ViewKind::icon);
    EXPECT_EQ(*finder->arrangementOf(id), std::nullopt);
    ASSERT_FALSE(run("tell application \"Finder\"\nset current view of front Finder window to list view\n"
                     "set arrangement of (icon view options of front Finder window) to arranged by size\nend tell")
                     .error);
    EXPECT_EQ(*finder->viewKindOf(id), finder::ViewKind::list);
    EXPECT_EQ(*finder->arrangementOf(id), finder::ArrangeBy::size);
    EXPECT_THAT(bus.actions, ElementsAre(std::to_string(id) + " details", std::to_string(id) + " sort_by_size",
                                         std::to_string(id) + " descending"));
    EXPECT_FALSE(finder->viewKindOf(id + 1));  // a window that is gone
}

TEST_F(DolphinFinderTest, TheWindowsComeInStackingOrderAndOthersAreLeftOut) {
    const std::string work = makeFolder("home/Work");
    const std::string other = makeFolder("home/Other");
    addDolphin(work);
    addDolphin(other);
    // A Dolphin window the bus does not list (a dialog, another user's) is not one of ours.
    windows.stack.insert(windows.stack.begin(), {{0x700001, "dolphin", "/ \u2014 Dolphin", "dolphin"}, false, std::nullopt, {}});

    EXPECT_EQ(run("tell application \"Finder\" to return count of Finder windows").result, "2");
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, other + "/|||" + work + "/");
    // Activating takes the focus from no one.
    ASSERT_FALSE(run("tell application \"Finder\" to activate").error);
    EXPECT_EQ(windows.active, kTerminal);
}

TEST_F(DolphinFinderTest, FailuresAreClearScriptErrors) {
    const std::string work = makeFolder("home/Work");
    const std::string elsewhere = makeFolder("home/Elsewhere");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string script;
        const char* message;
    };
    const std::vector<Case> cases{
        {"a title without a full path", [&] { addDolphin(work, "Work \u2014 Dolphin"); },
         "tell application \"Finder\" to return POSIX path of (target of front Finder window as alias)",
         "its title shows no full path"},
        {"a title that the window denies", [&] { bus.shows[addDolphin(work)] = fileUri(elsewhere); },
         "tell application \"Finder\" to return POSIX path of (target of front Finder window as alias)",
         "does not show " },
        {"an action Dolphin lacks", [&] { addDolphin(work); bus.unknownAction = "sort_by_creationtime"; },
         "tell application \"Finder\" to clean up front Finder window by creation date",
         "Can't trigger Dolphin's action sort_by_creationtime"},
        {"the desktop of a session without desktop icons", [] {}, FinderScripts::desktopScript("name"),
         "This session has no desktop icons"},
        {"opening without Dolphin", [] {},
         "tell application \"Finder\" to open (POSIX file \"" + work + "\" as alias)", "Dolphin is not running"},
        {"a display that fails", [&] { addDolphin(work); windows.failure = "Can't open the display :9"; },
         FinderScripts::frontWindowScript("name"), "Can't open the display :9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus = FakeDolphinBus{};
        windows.stack.resize(1);
        windows.failure.reset();
        c.arrange();
        const auto outcome = run(c.script);
        ASSERT_TRUE(outcome.error);
        EXPECT_THAT(outcome.error->message, HasSubstr(c.message));
    }
}

TEST_F(DolphinFinderTest, OpeningAFolderAsksTheFrontWindow) {
    const std::string music = makeFolder("home/My Music");
    addDolphin(makeFolder("home/Work"));
    const std::uint32_t front = addDolphin(makeFolder("home/Other"));

    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + music + "\" as alias)").error);

    EXPECT_THAT(bus.opened, ElementsAre(std::to_string(front) + " " + fileUri(music)));
    EXPECT_THAT(fileUri(music), HasSubstr("My%20Music"));
}

}  // namespace
}  // namespace quorvel::dolphin
