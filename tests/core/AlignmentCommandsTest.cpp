/*
 * Drives the app's alignment commands against fake services and checks what the user and the log
 * get to see. A command starts a script, which the fake records as text; the test then plays the
 * script's part with answer() or fail(), and the result travels back through a reporter to become
 * a notification. Runs are numbered from 0 in the order they start. Work put off to a later turn
 * happens only when the test drains the main queue.
 */
#include "AppWorld.h"

namespace quorvel::test {
namespace {

using Lines = std::vector<std::string>;

// The tests rely on no script having run by the end of SetUp, since they address the first one
// their command starts as run 0.
class AlignmentCommandsTest : public AppTest {
protected:
    void SetUp() override {
        grant();
        settings.setAutoAlignOnFolderOpen(false);  // keeps the monitor's own scripts out of the way
        launch();
        // Drops what the setup itself logged, so that log().front() and comparisons of the whole
        // log see only lines the test caused.
        fake.log->clear();
    }
};

// Follows each command from its log line through its script to its notification. The expected
// script text names the kind of target, a path for folders, and the raw value of the sort type;
// nothing sets a sort type here, so it is "name" throughout. The last row repeats the first
// command with another answer, to show that the wording depends on the script's reply.
TEST_F(AlignmentCommandsTest, EachCommandLogsRunsItsAlignmentAndReportsIt) {
    struct Case {
        const char* label;
        std::function<void(AppDelegate&)> command;
        std::string logLine;
        std::string script;
        std::string answer;
        std::string notification;
    } cases[] = {
        {"active window", [](AppDelegate& a) { a.alignActiveWindow(); }, "Aligning active window",
         "frontWindow name", "OK", "Quorvel - Active Window | \u2705 Aligned by Name"},
        {"desktop", [](AppDelegate& a) { a.alignDesktop(); }, "Aligning Desktop", "desktop name", "OK",
         "Quorvel - Desktop | \u2705 Aligned by Name"},
        {"everything", [](AppDelegate& a) { a.alignAll(); }, "Aligning everything", "everything name", "OK",
         "Quorvel - Everything | \u2705 The desktop and all Finder windows are aligned."},
        {"downloads", [](AppDelegate& a) { a.alignDownloads(); }, "Aligning Downloads",
         "openFolder /Users/tester/Downloads name", "OK", "Quorvel - Downloads | \u2705 Aligned by Name"},
        {"documents", [](AppDelegate& a) { a.alignDocuments(); }, "Aligning Documents",
         "openFolder /Users/tester/Documents name", "OK", "Quorvel - Documents | \u2705 Aligned by Name"},
        {"no window", [](AppDelegate& a) { a.alignActiveWindow(); }, "Aligning active window",
         "frontWindow name", "NO_WINDOW", "Quorvel - Active Window | \u26A0\uFE0F No Finder window is open."},
    };
    // The folder commands look for their folder first; without these two entries they would report
    // it as not found and start no script.
    fake.files->addDirectory("/Users/tester/Downloads");
    fake.files->addDirectory("/Users/tester/Documents");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake.log->clear();
        fake.notifications->delivered.clear();
        // Log and notifications are emptied for each row but runs keep adding up, so the count
        // before the command is the index of the run it is about to start.
        const std::size_t index = runs();
        c.command(*app);
        EXPECT_EQ(log().front(), c.logLine);
        // Stops the test on a mismatch, because the lines below address that run by its index.
        ASSERT_EQ(runs(), index + 1);
        EXPECT_EQ(run(index), c.script);
        answer(index, c.answer);
        EXPECT_EQ(notifications(), Lines{c.notification});
    }
}

// Gives two commands the same error: the desktop reporter replaces it with a fixed sentence, while
// the active window reporter appends the script's own message.
TEST_F(AlignmentCommandsTest, FailuresShowTheMessageOnlyWhereTheReporterSaysSo) {
    app->alignDesktop();
    fail(0, "Finder got an error.");
    app->alignActiveWindow();
    fail(1, "Finder got an error.");
    EXPECT_EQ(notifications(), (Lines{"Quorvel - Desktop | \u274C The icons could not be aligned.",
                                      "Quorvel - Active Window | \u274C The icons could not be aligned: Finder got an error."}));
}

// The global sort type stays at name, so "size" in the script and "Size" in the notification can
// both come only from the folder's own setting.
TEST_F(AlignmentCommandsTest, AFolderCommandUsesTheFoldersOwnSortType) {
    fake.files->addDirectory("/Users/tester/Downloads");
    settings.setSortTypeForFolder(SortType::size, "/Users/tester/Downloads");
    app->alignDownloads();
    EXPECT_EQ(run(0), "openFolder /Users/tester/Downloads size");
    answer(0, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Downloads | \u2705 Aligned by Size"});
}

TEST_F(AlignmentCommandsTest, AMissingFolderIsReportedWithoutRunningAScript) {
    app->alignDocuments();
    EXPECT_EQ(runs(), 0u);
    // No script answer will bring this report along, so the queue has to be drained before the
    // notification can be there.
    fake.mainQueue->drain();
    EXPECT_EQ(notifications(), Lines{"Quorvel - Documents | \u274C The folder could not be found."});
}

// The user learns why: the notification names the folder and its unusable
// name; the log has the same fixed line in every language.
TEST_F(AlignmentCommandsTest, AFavoriteWhoseNameIsNotUtf8SaysSoWithoutRunningAScript) {
    // The byte E9 on its own is not valid UTF-8, whereas the slot's name is properly encoded. The
    // name can therefore be shown as it is, but the path appears in the messages with that byte
    // spelled out as the four characters \xE9.
    addFavorite(1, "/work/caf\xE9", "Caf\u00E9");
    app->alignFavorite(1);
    fake.mainQueue->drain();
    EXPECT_EQ(runs(), 0u);
    EXPECT_EQ(notifications(), Lines{"Quorvel - Caf\u00E9 | \u274C The folder /work/caf\\xE9 cannot be aligned: its "
                                     "name is not UTF-8 text, which a Finder script cannot carry."});
    EXPECT_EQ(log(), (Lines{"Aligning favorite 1: Caf\u00E9",
                            "\u274C Folder path is not UTF-8, no Finder script can name it: /work/caf\\xE9"}));
}

TEST_F(AlignmentCommandsTest, FavoritesAlignWithTheirNameAndEndTheirAccessAfterwards) {
    addFavorite(2, "/work/Projects", "Projects");
    // Stored under the folder's path, not under the slot number. The script receives the raw value
    // "modification_date", while the notification shows the title "Date Modified".
    settings.setSortTypeForFolder(SortType::modificationDate, "/work/Projects");
    app->alignFavorite(2);
    EXPECT_EQ(log().front(), "Aligning favorite 2: Projects");
    EXPECT_EQ(run(0), "openFolder /work/Projects modification_date");
    EXPECT_EQ(fake.bookmarks->openAccesses("/work/Projects"), 1);  // held while the alignment runs
    answer(0, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Projects | \u2705 Aligned by Date Modified"});
    // The access must end with the alignment, not with the app, which is still alive here.
    EXPECT_EQ(fake.bookmarks->openAccesses(), 0);

    fake.log->clear();
    app->alignFavorite(4);  // an empty slot: nothing at all
    // Stores a path with no name, so the slot is filled and yet cannot be announced.
    settings.setFavoriteFolder(5, std::string("/work/NoName"), std::nullopt);
    app->alignFavorite(5);  // a slot without a name: nothing either
    fake.mainQueue->drain();
    EXPECT_TRUE(log().empty());
    // Runs and notifications were not cleared along with the log, so the one of each left by
    // Projects must still be the only one.
    EXPECT_EQ(runs(), 1u);
    EXPECT_EQ(notifications().size(), 1u);
}

TEST_F(AlignmentCommandsTest, AnUnknownGlobalSortTypeBehavesAsName) {
    // Written straight into the store, since setSortType can pass only one of the five cases. Raw
    // values are compared as whole strings, so "date" does not match "modification_date", and it
    // is no French title either.
    fake.defaults->setObject(DefaultsValue("date"), "sortType");
    app->alignDesktop();
    EXPECT_EQ(run(0), "desktop name");
    answer(0, "OK");
    EXPECT_EQ(notifications(), Lines{"Quorvel - Desktop | \u2705 Aligned by Name"});
}

// Separates the key press from its effect: the press alone starts nothing, and the log line and
// the script appear once the queue is drained. The line also spells out the key combination that
// was pressed.
TEST_F(AlignmentCommandsTest, TheHotKeyAlignsTheActiveWindowAfterItsHandlerReturned) {
    fake.hotKeys->press(5, 2304);
    EXPECT_EQ(runs(), 0u);  // the press is handled on a later turn
    fake.mainQueue->drain();
    EXPECT_EQ(log(), Lines{"Global hotkey \u2325\u2318G pressed - aligning active window"});
    EXPECT_EQ(allRuns(), Lines{"frontWindow name"});
}

TEST_F(AlignmentCommandsTest, ResultsArriveAfterTheControllerIsGoneWithoutEffect) {
    app->alignDesktop();
    // Destroys the controller while its script is still outstanding, so the answer below arrives
    // with nobody left to report it. It must neither reach the destroyed object nor post anything.
    app.reset();
    answer(0, "OK");
    EXPECT_TRUE(notifications().empty());
}

TEST_F(AlignmentCommandsTest, NotificationsOffPostNothing) {
    // Only the notification is suppressed: the alignment still runs, and its failure is still
    // logged.
    settings.setShowNotifications(false);
    app->alignDesktop();
    fail(0, "boom");
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(log().size(), 4u);  // the command's line and the engine's three; nothing extra
}

// Every row of every reporter, without running scripts.
TEST_F(AlignmentCommandsTest, ReportersTurnEachResultIntoAtMostOneNotification) {
    using R = AlignmentResult;
    // The reporters other than the folder one take the title from the global sort type, which is
    // name here.
    const std::string ok = "\u2705 Aligned by Name";
    const std::string failed = "\u274C The icons could not be aligned.";
    struct Case {
        const char* reporter;
        AlignmentResult result;
        // Empty when the reporter is to stay silent. The front window reporters do so for a
        // missing folder, and the one that can fall back to the desktop does so for a missing
        // window too.
        std::optional<std::string> shown;
    } cases[] = {
        {"front", R::success(), "Quorvel - Active Window | " + ok},
        {"front", R::desktopAligned(), "Quorvel - Active Window | " + ok},
        {"front", R::noWindow(), "Quorvel - Active Window | \u26A0\uFE0F No Finder window is open."},
        {"front", R::folderNotFound(), std::nullopt},
        {"front", R::error("m"), "Quorvel - Active Window | \u274C The icons could not be aligned: m"},
        {"frontOrDesktop", R::success(), "Quorvel - Active Window | " + ok},
        {"frontOrDesktop", R::desktopAligned(), "Quorvel - Desktop | " + ok},
        {"frontOrDesktop", R::noWindow(), std::nullopt},
        {"frontOrDesktop", R::folderNotFound(), std::nullopt},
        {"frontOrDesktop", R::error("m"), "Quorvel - Active Window | \u274C The icons could not be aligned: m"},
        {"desktop", R::success(), "Quorvel - Desktop | " + ok},
        {"desktop", R::desktopAligned(), "Quorvel - Desktop | " + failed},
        {"desktop", R::noWindow(), "Quorvel - Desktop | " + failed},
        {"desktop", R::error("m"), "Quorvel - Desktop | " + failed},
        {"all", R::success(), "Quorvel - Everything | \u2705 The desktop and all Finder windows are aligned."},
        {"all", R::noWindow(), "Quorvel - Everything | " + failed},
        {"all", R::error("m"), "Quorvel - Everything | " + failed},
        {"folder", R::success(), "Quorvel - Work | \u2705 Aligned by Kind"},
        {"folder", R::folderNotFound(), "Quorvel - Work | \u274C The folder could not be found."},
        {"folder", R::desktopAligned(), "Quorvel - Work | " + failed},
        {"folder", R::noWindow(), "Quorvel - Work | " + failed},
        {"folder", R::error("m"), "Quorvel - Work | " + failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reporter) + " " + ::testing::PrintToString(c.result));
        fake.notifications->delivered.clear();
        // Held as a string so that the comparisons below look at the text; two const char pointers
        // would be compared by address.
        const std::string reporter = c.reporter;
        if (reporter == "front") app->reportFrontWindowResult(c.result);
        if (reporter == "frontOrDesktop") app->reportFrontWindowOrDesktopResult(c.result);
        if (reporter == "desktop") app->reportDesktopResult(c.result);
        if (reporter == "all") app->reportAlignAllResult(c.result);
        // The folder reporter is handed its sort type, so it says "Kind" even though the global
        // setting is name.
        if (reporter == "folder") app->reportFolderResult(c.result, "Work", SortType::type);
        // Compares the whole list, so a second notification fails the row just as a wrong text
        // does.
        EXPECT_EQ(notifications(), c.shown ? Lines{*c.shown} : Lines{});
    }
}

// Reports the same result twice, so nothing but the identifier can tell the two apart. On macOS a
// request that reuses the identifier of a delivered notification replaces it, and the earlier one
// would vanish.
TEST_F(AlignmentCommandsTest, EveryNotificationHasItsOwnIdentifier) {
    app->reportDesktopResult(AlignmentResult::success());
    app->reportDesktopResult(AlignmentResult::success());
    ASSERT_EQ(fake.notifications->delivered.size(), 2u);
    EXPECT_NE(fake.notifications->delivered[0].identifier, fake.notifications->delivered[1].identifier);
    EXPECT_EQ(fake.notifications->delivered[0].identifier.size(), 36u);
}

}  // namespace
}  // namespace quorvel::test
