// Plasma's desktop behind Dolphin's Finder: the folder view sorted through
// plasmashell's scripting, and sessions whose desktop shows no icons.
#include <memory>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeDolphinAccessibility.h"
#include "SessionFakes.h"
#include "desktops/dolphin/DolphinFinder.h"
#include "desktops/dolphin/DolphinTerms.h"
#include "desktops/plasma/PlasmaDesktop.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::plasma {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using desktops::test::DictionaryHost;
using desktops::test::FakeSession;

// plasmashell: whether it runs, the scripts it was given, and its answer.
class FakePlasmaShell final : public PlasmaShell {
public:
    bool up = true;
    std::vector<std::string> scripts;
    // The answer is read as a count of folder views: "1" means one was arranged, "0" that there is
    // none, and text that is no number is a failure.
    Expected<std::string> answer = std::string("1");
    bool running() override { return up; }
    Expected<std::string> evaluateScript(const std::string& script) override {
        // The script is noted before the answer is given, so it is on record even when the answer
        // is an error.
        scripts.push_back(script);
        return answer;
    }
};

// Dolphin with one window; only what the desktop tests need.
class OneWindowDolphin final : public dolphin::DolphinBus {
public:
    std::vector<dolphin::DolphinWindow> open;
    std::string shows;
    std::vector<std::string> actions;
    Expected<std::vector<dolphin::DolphinWindow>> windows() override { return open; }
    // Only the one folder in shows counts as open, and the comparison is exact, so shows has to
    // hold a URI in the form dolphin::fileUri makes.
    Expected<bool> isUrlOpen(const dolphin::DolphinWindow&, const std::string& uri) override { return uri == shows; }
    std::optional<PlatformError> activateAction(const dolphin::DolphinWindow&, const std::string& action) override {
        // Actions are kept in calling order, because a test checks the sequence as well as the
        // names.
        actions.push_back(action);
        return std::nullopt;
    }
    std::optional<PlatformError> openDirectory(const dolphin::DolphinWindow&, const std::string&) override {
        return std::nullopt;
    }
};

// The sort the script writes: "sortMode sortDesc".
std::string writtenSort(const std::string& script) {
    std::smatch match;
    // Both writes must stand next to each other, mode first. A script writing sortMode 1 and
    // sortDesc true gives "1 true"; one that doesn't match gives an empty string, which equals
    // none of the expected sorts.
    if (!std::regex_search(script, match,
                           std::regex(R"(writeConfig\('sortMode', (-?\d+)\); d\.writeConfig\('sortDesc', (\w+)\))"))) {
        return "";
    }
    return match[1].str() + " " + match[2].str();
}

class PlasmaDesktopTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // A window that is not Dolphin's is present from the start, so the finder never meets an
        // empty window stack.
        windows.stack.push_back({{0x400001, "XTerm", "bash", "xterm"}, false, std::nullopt, {}});
        makeFolder("home/.config");
        // The finder gets a pointer to plasma, which in turn works through shell. A test changes
        // what the desktop does by changing shell, without building a new finder.
        finder = std::make_unique<dolphin::DolphinFinder>(
            dolphin, windows, accessibility, desktop(), path("home/.config"),
            [this](const std::string& line) { notices.push_back(line); }, &plasma);
    }

    void addDolphinWindow(const std::string& folder) {
        const std::string caption = folder.substr(folder.find_last_of('/') + 1);
        // The window is described to three fakes, which must agree on the id 0x600001: the window
        // stack, the accessibility panes and the Dolphin bus. The process id 42 likewise matches
        // the end of the bus name. Inserting at the beginning puts it in front of the terminal.
        windows.stack.insert(windows.stack.begin(),
                             {{0x600001, "dolphin", caption + " \u2014 Dolphin", "dolphin", 42}, false, std::nullopt, {}});
        accessibility.panes[0x600001].left = folder;
        dolphin.open.push_back({"org.kde.dolphin-42", "/dolphin/Dolphin_1", 0x600001});
        dolphin.shows = dolphin::fileUri(folder);
    }

    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    FakeSession windows;
    dolphin::test::FakeDolphinAccessibility accessibility{windows};
    OneWindowDolphin dolphin;
    FakePlasmaShell shell;
    // It is built on shell, so shell must be declared before it.
    PlasmaDesktop plasma{shell};
    std::vector<std::string> notices;
    std::unique_ptr<dolphin::DolphinFinder> finder;
};

TEST_F(PlasmaDesktopTest, EachCriterionIsWrittenAsTheFolderViewsSortAtEveryArrange) {
    const struct {
        const char* term;
        const char* sort;  // sortMode, then sortDesc: largest and newest first
    } cases[] = {{"name", "0 false"}, {"size", "1 true"}, {"modification date", "2 true"}, {"kind", "6 false"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        // Clearing in each round lets the size check below count the scripts of this criterion
        // alone.
        shell.scripts.clear();
        const auto outcome = run(FinderScripts::desktopScript(c.term));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_EQ(outcome.result, "OK");
        // Setting the arrangement lays the icons out; the clean-up right after has nothing left to do.
        ASSERT_EQ(shell.scripts.size(), 1u);
        // For "size" the expected text is "1 true": mode 1, descending. Only size and modification
        // date are descending.
        EXPECT_EQ(writtenSort(shell.scripts[0]), c.sort);
        // These two checks pin parts of the script's text: the test for the folder view type and
        // the config group the sort is written to.
        EXPECT_THAT(shell.scripts[0], HasSubstr("d.type != 'org.kde.plasma.folder'"));
        EXPECT_THAT(shell.scripts[0], HasSubstr("d.currentConfigGroup = ['General']"));
    }
    // The same order again is written again: files added since are sorted in.
    ASSERT_FALSE(run(FinderScripts::desktopScript("kind")).error);
    // The last round of the loop left the one script for "kind" in the list, so a second run of
    // the same criterion makes two. An unchanged order must not be skipped.
    EXPECT_EQ(shell.scripts.size(), 2u);
    EXPECT_THAT(notices, IsEmpty());
}

TEST_F(PlasmaDesktopTest, WithoutDesktopIconsEverythingAlignsTheWindowsAndTheDesktopAloneIsPlainlyRefused) {
    const std::string work = makeFolder("home/Work");
    addDolphinWindow(work);
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* why;
    } sessions[] = {
        {"no plasmashell", [&] { shell.up = false; }, "plasmashell is not running"},
        {"a Plasma desktop without a folder view", [&] { shell.answer = std::string("0"); },
         "Plasma's desktop shows no folder view"},
    };
    for (const auto& s : sessions) {
        SCOPED_TRACE(s.name);
        // Assigning a fresh value resets the shell in place, so plasma still refers to it. Without
        // this, the first session's stopped shell would carry over into the second.
        shell = FakePlasmaShell{};
        dolphin.actions.clear();
        notices.clear();
        s.arrange();

        const auto everything = run(FinderScripts::everythingScript("size"));
        ASSERT_FALSE(everything.error) << everything.error->describe();
        EXPECT_EQ(everything.result, "OK");
        // The missing desktop does not stop the Dolphin window from being aligned, and each size
        // sort is followed by its descending step.
        EXPECT_THAT(dolphin.actions, ElementsAre("icons", "sort_by_size", "descending", "sort_by_size", "descending"));
        // The reason goes in brackets, as in "There were no desktop icons to align (plasmashell is
        // not running)." It is a notice, because the windows were still aligned.
        EXPECT_THAT(notices, ElementsAre(std::string("There were no desktop icons to align (") + s.why + ")."));

        // With the desktop as the only target there is nothing else to align, so the same
        // condition is now an error and not a notice.
        const auto desktopAlone = run(FinderScripts::desktopScript("size"));
        ASSERT_TRUE(desktopAlone.error);
        EXPECT_EQ(desktopAlone.error->message,
                  std::string("This session has no desktop icons (") + s.why + "), so there is no desktop to align.");
    }
    // No window and no desktop icons: the front window or the desktop is neither.
    dolphin.open.clear();
    const auto neither = run(FinderScripts::frontWindowOrDesktopScript("name"));
    ASSERT_TRUE(neither.error);
    EXPECT_THAT(neither.error->message, HasSubstr("This session has no desktop icons"));
}

// A desktop whose session has no icon host at all (GNOME without a desktop-icons extension).
TEST_F(PlasmaDesktopTest, ASessionWithNoDesktopIconHostSaysSoPlainly) {
    addDolphinWindow(makeFolder("home/Work"));
    // The finder is replaced by one with a null desktop. That is a valid setup, and the messages
    // below then carry no reason in brackets.
    finder = std::make_unique<dolphin::DolphinFinder>(
        dolphin, windows, accessibility, desktop(), path("home/.config"),
        [this](const std::string& line) { notices.push_back(line); }, nullptr);

    ASSERT_FALSE(run(FinderScripts::everythingScript("name")).error);
    EXPECT_THAT(notices, ElementsAre("There were no desktop icons to align."));
    const auto desktopAlone = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(desktopAlone.error);
    EXPECT_EQ(desktopAlone.error->message, "This session has no desktop icons, so there is no desktop to align.");
}

TEST_F(PlasmaDesktopTest, APlasmaThatRunsButCannotArrangeIsAFailureWithItsReasonBeforeAnyWindow) {
    addDolphinWindow(makeFolder("home/Work"));
    const struct {
        const char* name;
        std::function<void()> arrange;
        // Both kinds of script appear in the cases, so a failing desktop is shown to end a run
        // over everything as well as one over the desktop alone.
        std::string script;
        const char* message;
    } cases[] = {
        {"a script error", [&] {
             shell.answer = PlatformError::withMessage(
                 "Can't arrange Plasma's desktop: Error: ReferenceError: desktops is not defined at line 1");
         }, FinderScripts::everythingScript("name"), "ReferenceError: desktops is not defined"},
        {"a plasmashell that does not answer", [&] {
             // An unanswered call is a failure, unlike a plasmashell that is not running, which
             // counts as a session without desktop icons.
             shell.answer = PlatformError::withMessage(
                 "Can't arrange Plasma's desktop: org.kde.plasmashell does not answer (the program may be stopped or busy).");
         }, FinderScripts::desktopScript("name"), "does not answer"},
        {"an answer that is no count", [&] { shell.answer = std::string("undefined"); },
         FinderScripts::desktopScript("name"), "answered \u201cundefined\u201d"},
        {"creation date, which the folder view has no column for", [] {},
         FinderScripts::everythingScript("creation date"), "can't be arranged by creation date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell = FakePlasmaShell{};
        dolphin.actions.clear();
        // This has to come after the reset above, or the reset would wipe out the failure it sets
        // up.
        c.arrange();
        const auto outcome = run(c.script);
        ASSERT_TRUE(outcome.error);
        EXPECT_THAT(outcome.error->message, HasSubstr(c.message));
        // The open window was left alone, so in a run over everything the desktop's failure comes
        // before any window is changed.
        EXPECT_THAT(dolphin.actions, IsEmpty());
        // No notice either: a desktop that exists but can't be arranged must not be passed off as
        // one without icons.
        EXPECT_THAT(notices, IsEmpty());
    }
}

}  // namespace
}  // namespace quorvel::plasma
