/*
 * Drives the dialogue that asks for access to the scripts folder when a command needs it and no
 * grant exists. Alert and folder panel answers are queued beforehand, then a command runs through
 * the app and the fake platform records the windows, log lines, bookmarks and script runs. A grant
 * won in the first round lets the command go on, while one won through the later setup alert only
 * restarts the background work. The last tests call the installer directly, to see when its action
 * runs and what happens once the controller is gone.
 */
#include "AppWorld.h"
#include "platform/Format.h"

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kExpected = AppWorld::kScriptsFolder;
const std::string kCancelLine = "\u26A0\uFE0F Setup cancelled \u2014 alignment not performed";

// A command while the scripts folder is not granted, with the user's answers scripted.
class SetupFlowTest : public AppTest {
protected:
    // Auto-align is switched on before launch so that a later grant has a timer to start. Clearing
    // the log leaves the tests with only the lines their own command causes.
    void SetUp() override {
        settings.setAutoAlign(true);
        launch();
        fake.log->clear();
    }
    // These helpers build the entries as the fake dialogs record them: "alert:" with the title, or
    // "panel:" with the message. Comparing whole lists therefore checks the order and number of
    // windows as well.
    std::string installTitle() const { return "alert:" + L("install.title"); }
    std::string panel() const { return "panel:" + L("install.panel_message"); }
    std::string setupTitle() const { return "alert:" + L("setup.required_title"); }
    std::string errorTitle() const { return "alert:" + L("install.error_title"); }
    // Queues an OK answer with a path. A panel that finds no queued answer counts as cancelled,
    // which the "panel cancelled" case relies on.
    void choose(const std::string& path) { fake.dialogs->panelAnswers.push_back({kModalResponseOK, path}); }
    // 1000 stands for an alert's first button and 1001 for its second, so for the install alert
    // they mean install and cancel. The answers are used in the order the alerts appear; panels do
    // not take from this list.
    void answers(std::initializer_list<int> buttons) { fake.dialogs->alertAnswers.assign(buttons); }
};

TEST_F(SetupFlowTest, ChoosingTheExpectedFolderSavesTheGrantAndRunsTheCommandOnce) {
    answers({1000});
    choose(std::string(kExpected) + "/");  // a trailing "/" does not matter
    app->alignDesktop();
    EXPECT_EQ(fake.dialogs->shown, (Lines{installTitle(), panel()}));
    EXPECT_TRUE(granted());
    // The bookmark is made from the path as chosen, slash included; the slash is ignored only when
    // the folder is compared with the expected one.
    EXPECT_EQ(fake.defaults->dataForKey("scriptsFolderBookmark"), FakeBookmarks::bookmarkFor(std::string(kExpected) + "/"));
    const Lines lines = log();
    // Guards the iterator arithmetic below, which would run past the end of a shorter log. Only
    // the first three lines are compared because others may follow.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
              (Lines{"Aligning Desktop", "\u2705 Scripts folder bookmark saved", "\u2705 Scripts installed on demand"}));
    EXPECT_EQ(fake.bookmarks->lastCreationOptions(), 2048u);  // a security-scoped bookmark
    // The timer and the monitor restart before the command's own alignment.
    EXPECT_EQ(allRuns(), (Lines{"windowPaths", "desktop name"}));
    ASSERT_NE(app->timer, nullptr);
    // Each access opened on the security-scoped folder must have been closed again by now.
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
    // And the command's result is reported as for any other run.
    answer(1, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Desktop | \u2705 Aligned by Name"});

    const auto& alert = fake.dialogs->alerts[0];
    EXPECT_EQ(alert.informativeText, L("install.message"));
    EXPECT_EQ(alert.buttons, (Lines{L("install.button_install"), L("install.button_cancel")}));
    EXPECT_EQ(alert.style, kAlertStyleInformational);
    const auto& open = fake.dialogs->panels[0];
    EXPECT_EQ(open.directory, kExpected);
    EXPECT_EQ(open.prompt, L("install.panel_prompt"));
    EXPECT_TRUE(open.canChooseDirectories);
    EXPECT_FALSE(open.canChooseFiles || open.allowsMultipleSelection || open.canCreateDirectories ||
                 open.showsHiddenFiles);
}

// The chosen folder must be exactly the expected one: a parent, a child and a path differing only
// in the case of "users" are all refused. Whatever the cause, the command is dropped, no script
// runs and the setup alert comes last.
TEST_F(SetupFlowTest, EveryWayOfNotGrantingEndsInTheSetupRequiredAlert) {
    const std::string parent = "/Users/tester/Library/Application Scripts";
    struct Case {
        const char* label;
        std::vector<int> buttons;
        std::optional<std::string> chosen;
        Lines shown;
        std::optional<std::string> errorText;
    };
    const std::string wrong = "alert:" + L("install.error_title");
    const std::vector<Case> cases = {
        {"install declined", {1001}, std::nullopt, {installTitle(), setupTitle()}, std::nullopt},
        {"panel cancelled", {1000}, std::nullopt, {installTitle(), panel(), setupTitle()}, std::nullopt},
        {"parent folder", {1000}, parent, {installTitle(), panel(), wrong, setupTitle()}, std::string(kExpected)},
        {"child folder", {1000}, std::string(kExpected) + "/sub", {installTitle(), panel(), wrong, setupTitle()},
         std::string(kExpected)},
        {"other case", {1000}, "/users/tester/Library/Application Scripts/com.quorvel.app",
         {installTitle(), panel(), wrong, setupTitle()}, std::string(kExpected)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new world per case starts with no grant, no queued answers and empty records, so
        // alerts can be addressed by position.
        AppWorld world;
        world.launch();
        world.fake.log->clear();
        world.fake.dialogs->alertAnswers.assign(c.buttons.begin(), c.buttons.end());
        if (c.chosen) world.fake.dialogs->panelAnswers.push_back({kModalResponseOK, *c.chosen});
        world.app->alignDesktop();
        EXPECT_EQ(world.fake.dialogs->shown, c.shown);
        EXPECT_EQ(world.log(), (Lines{"Aligning Desktop", kCancelLine}));
        EXPECT_FALSE(world.granted());
        EXPECT_EQ(world.runs(), 0u);
        if (c.errorText) {
            // Panels are recorded separately from alerts, so the error is alert 1, between the
            // install alert and the setup alert, although a panel was shown before it.
            const auto& error = world.fake.dialogs->alerts[1];
            EXPECT_EQ(error.informativeText, formatString(world.L("install.error_wrong_folder"), {*c.errorText}));
            EXPECT_EQ(error.buttons, Lines{"OK"});
            EXPECT_EQ(error.style, kAlertStyleWarning);
        }
        const auto& setup = world.fake.dialogs->alerts.back();
        EXPECT_EQ(setup.informativeText, world.L("setup.required_message"));
        EXPECT_EQ(setup.buttons, (Lines{world.L("setup.required_button_setup"), world.L("install.button_cancel")}));
        EXPECT_EQ(setup.style, kAlertStyleWarning);
    }
}

// The cancel line is logged when the first prompt is declined, and from then on the command is
// gone. The grant won afterwards logs its bookmark but not the "installed on demand" line, which
// belongs to a command that goes on.
TEST_F(SetupFlowTest, SettingUpFromTheSetupAlertRestartsTimerAndMonitorButNotTheCommand) {
    answers({1001, 1000, 1000});  // decline, then "set up", then install
    choose(kExpected);
    app->alignActiveWindow();
    EXPECT_EQ(fake.dialogs->shown, (Lines{installTitle(), setupTitle(), installTitle(), panel()}));
    EXPECT_TRUE(granted());
    EXPECT_EQ(log(), (Lines{"Aligning active window", kCancelLine, "\u2705 Scripts folder bookmark saved"}));
    EXPECT_EQ(allRuns(), Lines{"windowPaths"});  // the monitor's snapshot, and no alignment
    EXPECT_NE(app->timer, nullptr);
}

// A wrong folder fails the grant like a cancel: the command is dropped, and
// a grant obtained afterwards through the setup alert does not run it either
// (the user repeats the command, which then runs and is reported).
TEST_F(SetupFlowTest, AWrongFolderDropsTheCommandAndEveryModalWindowComesToTheFront) {
    std::vector<int> activationsAtShow;
    // Runs as each window is shown and notes how often the app had been activated so far. Six
    // windows must give 1 to 6; a window shown without activation would repeat the number before
    // it.
    fake.dialogs->onShow = [&] { activationsAtShow.push_back(fake.application->activations); };
    answers({1000, 1000, 1000, 1000});  // install, error OK, set up, install
    choose("/Users/tester/Library/Application Scripts");
    choose(kExpected);
    app->alignDesktop();
    EXPECT_EQ(fake.dialogs->shown,
              (Lines{installTitle(), panel(), errorTitle(), setupTitle(), installTitle(), panel()}));
    EXPECT_EQ(activationsAtShow, (std::vector<int>{1, 2, 3, 4, 5, 6}));  // each brought to the front first
    EXPECT_EQ(log(), (Lines{"Aligning Desktop", kCancelLine, "\u2705 Scripts folder bookmark saved"}));
    EXPECT_EQ(allRuns(), Lines{"windowPaths"});

    app->alignDesktop();
    // The snapshot after the grant was run 0, so the repeated command is run 1 and no further
    // window is needed.
    EXPECT_EQ(run(1), "desktop name");
    answer(1, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Desktop | \u2705 Aligned by Name"});
}

// A stored grant of some other folder would have every script written
// where none may run: it counts as no grant, and the next command asks.
TEST_F(SetupFlowTest, AGrantOfAnotherFolderIsAskedForAgain) {
    // Written straight to the store, as if a bookmark from an earlier session pointed elsewhere.
    fake.defaults->setObject(DefaultsValue(FakeBookmarks::bookmarkFor("/Users/tester/Documents")),
                             ScriptInstaller::bookmarkKey);
    answers({1000});
    choose(kExpected);
    app->alignDesktop();
    EXPECT_EQ(fake.dialogs->shown, (Lines{installTitle(), panel()}));
    EXPECT_EQ(fake.defaults->dataForKey(ScriptInstaller::bookmarkKey), FakeBookmarks::bookmarkFor(kExpected));
    // The command's script is the last run, however many background runs came before it.
    EXPECT_EQ(run(runs() - 1), "desktop name");
    EXPECT_EQ(fake.scriptTasks->run(runs() - 1).scriptPath,
              std::string(kExpected) + "/" + AlignmentEngine::scriptFileName);
}

// The second round starts from the setup alert, so its failure shows the error and stops; offering
// setup again here could trap the user in a loop of alerts.
TEST_F(SetupFlowTest, AFailureAfterTheSetupAlertShowsOnlyItsErrorAndEnds) {
    answers({1001, 1000, 1000});
    choose(std::string(kExpected));
    fake.bookmarks->failCreation.insert(kExpected);
    app->alignActiveWindow();
    EXPECT_EQ(fake.dialogs->shown,
              (Lines{installTitle(), setupTitle(), installTitle(), panel(), errorTitle()}));
    EXPECT_EQ(fake.dialogs->alerts.back().informativeText, L("install.error_bookmark"));
    ASSERT_EQ(log().size(), 3u);
    // rfind with position 0 matches only at the start, which leaves the rest of the error text
    // open.
    EXPECT_EQ(log()[2].rfind("\u274C Could not create bookmark: Error Domain=", 0), 0u);
    EXPECT_FALSE(granted());
}

// Without a scripts directory there is nothing to point the panel at, so it is skipped. This
// failure comes in the command's first round, so the setup alert still follows the error.
TEST_F(SetupFlowTest, AMissingScriptsFolderIsLoggedAndShown) {
    fake.files->scriptsDirectory = PlatformError{"No folder", "Error Domain=NSCocoaErrorDomain Code=513 \"No folder\""};
    answers({1000});
    app->alignDesktop();
    EXPECT_EQ(fake.dialogs->shown, (Lines{installTitle(), errorTitle(), setupTitle()}));
    EXPECT_EQ(fake.dialogs->alerts[1].informativeText, L("install.error_no_dir"));
    EXPECT_EQ(log(), (Lines{"Aligning Desktop",
                            "\u274C Could not get applicationScriptsDirectory: Error Domain=NSCocoaErrorDomain "
                            "Code=513 \"No folder\"",
                            kCancelLine}));
}

// With a valid grant the action runs before installIfNeeded returns, with no window. One access is
// started for it, and it is closed again afterwards.
TEST_F(SetupFlowTest, AlreadyInstalledRunsTheActionAtOnceAndStopsItsAccess) {
    grant();
    int ran = 0;
    installer->installIfNeeded(app, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(fake.dialogs->shown.empty());
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 1);
}

TEST_F(SetupFlowTest, AControllerThatWentAwayDuringTheDialogueGetsNothingMore) {
    std::weak_ptr<AppDelegate> weak = app;
    int ran = 0;
    // Drops the fixture's reference while the first window is up, so the installer's weak pointer
    // has expired by the time the answer comes back.
    fake.dialogs->onShow = [&] { app.reset(); };

    answers({1000});
    choose(kExpected);
    installer->installIfNeeded(weak, [&] { ++ran; });
    EXPECT_TRUE(granted());  // the grant itself is kept
    EXPECT_EQ(log(), Lines{"\u2705 Scripts folder bookmark saved"});
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(runs(), 0u);

    fake.log->clear();
    // Removing the grant makes the second call ask again, this time with a controller that is gone
    // from the start.
    fake.defaults->removeObjectForKey(ScriptInstaller::bookmarkKey);
    answers({1001});
    installer->installIfNeeded(weak, [&] { ++ran; });
    EXPECT_TRUE(log().empty());  // no cancel line, no setup alert
    EXPECT_EQ(fake.dialogs->shown.back(), installTitle());
}

}  // namespace
}  // namespace quorvel::test
