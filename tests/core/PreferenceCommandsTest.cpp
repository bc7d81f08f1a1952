/*
 * Calls the application delegate's preference commands directly and checks what each leaves behind
 * in the settings, the stored defaults, the log and the fake platform. The fixture launches the
 * application before every test and then empties the log, so the exact log comparisons cover a
 * test's own commands alone. Commands that need the user stop halfway: the folder panel and the
 * hot key recorder are answered by the test, and the stored result is checked after that.
 */
#include "AppWorld.h"
#include "hotkey/HotKeyRecorderWindow.h"

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;

class PreferenceCommandsTest : public AppTest {
protected:
    void SetUp() override {
        grant();
        launch();
        answer(0, "");
        // Must come last: lines logged during launch would otherwise show up in the exact log
        // comparisons below.
        fake.log->clear();
    }
};

TEST_F(PreferenceCommandsTest, EveryCommandRebuildsTheMenu) {
    // All nine run in this order on one application, so the checks after the loop see their
    // combined result.
    const std::vector<std::function<void(AppDelegate&)>> commands = {
        [](AppDelegate& a) { a.toggleTimer(); },
        [](AppDelegate& a) { a.selectInterval(30); },
        [](AppDelegate& a) { a.selectTimerMode(TimerAlignMode::desktop); },
        [](AppDelegate& a) { a.changeSortType(SortType::size); },
        [](AppDelegate& a) { a.clearFavorite(1); },
        [](AppDelegate& a) { a.toggleNotifications(); },
        [](AppDelegate& a) { a.toggleLaunchAtLogin(); },
        [](AppDelegate& a) { a.toggleTimerFavorite(2); },
        [](AppDelegate& a) { a.toggleAutoAlignOnFolderOpen(); },
    };
    for (const auto& command : commands) {
        // Taken again for each command, so a command that leaves the menu alone fails even if an
        // earlier one replaced it.
        const auto before = app->menu;
        command(*app);
        EXPECT_NE(app->menu, before);
    }
    EXPECT_TRUE(settings.autoAlign());
    EXPECT_EQ(settings.autoAlignInterval(), 30.0);
    EXPECT_EQ(settings.timerAlignMode(), TimerAlignMode::desktop);
    EXPECT_EQ(settings.sortType(), SortType::size);
    EXPECT_FALSE(settings.showNotifications());  // on while absent, so the first toggle turns it off
    EXPECT_TRUE(settings.launchAtLogin());
    EXPECT_EQ(fake.loginItem->calls, Lines{"register"});
    EXPECT_FALSE(settings.autoAlignOnFolderOpen());
    // The whole log is compared, so this also shows that the other seven commands write nothing.
    EXPECT_EQ(log(), (Lines{"Timer favorite 2 set to true", "Auto-align on folder open set to false"}));
}

TEST_F(PreferenceCommandsTest, TheTimerIsRestartedByItsSwitchAndItsInterval) {
    app->toggleTimer();
    ASSERT_NE(app->timer, nullptr);
    EXPECT_EQ(app->timer->interval(), 60.0);
    // Kept so that the replaced timer can still be asked whether it was invalidated; a timer left
    // valid would go on beside the new one.
    const auto first = app->timer;
    app->selectInterval(45);
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(app->timer->interval(), 45.0);
    // Picking an interval also sets this flag, besides changing the running timer from 60 to 45
    // seconds.
    EXPECT_EQ(fake.defaults->objectForKey("useCustomInterval"), DefaultsValue(true));
    const auto second = app->timer;
    app->toggleTimer();
    EXPECT_FALSE(second->isValid());
    EXPECT_EQ(app->timer, nullptr);
    EXPECT_FALSE(settings.autoAlign());
}

TEST_F(PreferenceCommandsTest, FolderSortTypesAndTimerFavoritesLogTheirChange) {
    addFavorite(3, "/work/Three", "Three");
    app->setFolderSortType(3, SortType::size);
    app->setFolderSortType(3, std::nullopt);
    app->setFolderSortType(4, SortType::size);  // an empty slot: nothing
    // Set through the settings, not the command, so it logs nothing. The set then goes from {1} to
    // {1, 2} to {2} as the two toggles run.
    settings.setTimerFavorite(1, true);
    app->toggleTimerFavorite(2);
    app->toggleTimerFavorite(1);
    EXPECT_EQ(log(), (Lines{"Folder 3 sort type set to Size", "Folder 3 sort type set to default",
                            "Timer favorite 2 set to true", "Timer favorite 1 set to false"}));
    EXPECT_EQ(settings.sortTypeForFolder("/work/Three"), std::nullopt);
    EXPECT_EQ(settings.timerIncludedFavorites(), (std::set<std::int64_t>{2}));
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);
}

TEST_F(PreferenceCommandsTest, AFailedLoginItemKeepsTheNewPreference) {
    // The two texts differ on purpose: the expected log line carries the second one, not the
    // first.
    fake.loginItem->failure = PlatformError{"no", "refused"};
    app->toggleLaunchAtLogin();
    // The preference is not rolled back when the platform refuses the registration.
    EXPECT_TRUE(settings.launchAtLogin());
    EXPECT_EQ(log(), Lines{"\u274C Erreur lancement au d\u00E9marrage: refused"});
}

TEST_F(PreferenceCommandsTest, ChoosingAFavoriteStoresTheFolderUnderItsLastComponent) {
    app->chooseFavorite(2);
    ASSERT_EQ(fake.dialogs->panels.size(), 1u);
    const auto& panel = fake.dialogs->panels[0];
    EXPECT_FALSE(panel.canChooseFiles);
    EXPECT_TRUE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    EXPECT_EQ(panel.message, L("folder.choose_favorite"));
    EXPECT_EQ(panel.prompt, L("folder.select"));
    EXPECT_EQ(fake.application->activations, 1);

    // Taken while the panel is still open, so the new menu can only come from the answer.
    const auto before = app->menu;
    fake.dialogs->answerPanel({kModalResponseOK, "/home/me/Projects"});
    EXPECT_EQ(settings.favoriteFolderName(2), "Projects");
    EXPECT_NE(app->menu, before);

    app->chooseFavorite(3);
    // A folder is stored only with both an OK response and a path. This answer has the path
    // without the OK, the next one the OK without a path.
    fake.dialogs->answerPanel({kModalResponseCancel, "/home/me/Other"});
    app->chooseFavorite(3);
    fake.dialogs->answerPanel({kModalResponseOK, std::nullopt});
    EXPECT_EQ(settings.favoriteFolderName(3), std::nullopt);
    EXPECT_FALSE(fake.defaults->objectForKey("favoriteFolder3").has_value());
}

TEST_F(PreferenceCommandsTest, ARecordedHotKeyIsStoredRegisteredAndShownEverywhere) {
    const int activationsBefore = fake.application->activations;
    app->configureHotKey();
    ASSERT_NE(app->hotKeyRecorderWindow, nullptr);
    // The application comes to the front and the window is shown as key window.
    EXPECT_EQ(fake.application->activations, activationsBefore + 1);
    ASSERT_EQ(fake.windows->windows.size(), 1u);
    EXPECT_TRUE(fake.windows->lastWindow().keyAndFront);
    const auto firstWindow = app->hotKeyRecorderWindow;
    app->configureHotKey();
    EXPECT_NE(app->hotKeyRecorderWindow, firstWindow);  // a new window each time
    EXPECT_TRUE(fake.windows->lastWindow().keyAndFront);

    fake.log->clear();
    // Calls the window's save callback directly. Key code 40 with modifiers 768 is what the log
    // and the About text show as ⇧⌘K; the old combination is unregistered before the new one is
    // registered.
    app->hotKeyRecorderWindow->onSave(40, 768);
    EXPECT_EQ(log(), (Lines{"HotKeyManager: Global hotkey unregistered",
                            "HotKeyManager: Global hotkey \u21E7\u2318K registered successfully",
                            "Hotkey changed to \u21E7\u2318K"}));
    EXPECT_EQ(fake.defaults->objectForKey("customHotKeyCode"), DefaultsValue(40));
    EXPECT_EQ(fake.defaults->objectForKey("customHotKeyModifiers"), DefaultsValue(768));
    EXPECT_EQ(fake.hotKeys->press(5, 2304), std::nullopt);  // the old combination is gone
    EXPECT_TRUE(fake.hotKeys->press(40, 768).has_value());

    // Opened after the change, so the text must name the new combination and not the one
    // registered at launch.
    app->showAbout();
    ASSERT_EQ(fake.dialogs->alerts.size(), 1u);
    const auto& about = fake.dialogs->alerts[0];
    EXPECT_EQ(about.messageText, L("about.title"));
    EXPECT_EQ(about.style, kAlertStyleInformational);
    EXPECT_EQ(about.buttons, Lines{"OK"});
    EXPECT_EQ(about.informativeText,
              L("about.version") + "\n\n" + L("about.description") + "\n\n" + L("about.global_shortcut") +
                  "\n\u21E7\u2318K " + L("about.align_window") + "\n\n" + L("about.shortcuts") +
                  "\n\u2325\u23181 " + L("sort.name") + "\n\u2325\u23182 " + L("sort.type") +
                  "\n\u2325\u23183 " + L("sort.modification_date") + "\n\u2325\u23184 " +
                  L("sort.creation_date") + "\n\u2325\u23185 " + L("sort.size") + "\n\n" + L("about.copyright"));
}

TEST_F(PreferenceCommandsTest, WithoutAGlobalGrabAboutNamesTheCommandToBindInstead) {
    // Switched off after launch, so About has to look at availability when it is shown.
    fake.hotKeys->available = false;
    app->showAbout();
    ASSERT_EQ(fake.dialogs->alerts.size(), 1u);
    const std::string& text = fake.dialogs->alerts[0].informativeText;
    // The trailing blank line is part of the search, so nothing else may stand between this notice
    // and the next section.
    EXPECT_NE(text.find(L("about.global_shortcut") + "\n" + L("about.hotkey_unavailable") + "\n\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find(L("about.align_window")), std::string::npos) << text;
}

}  // namespace
}  // namespace quorvel::test
