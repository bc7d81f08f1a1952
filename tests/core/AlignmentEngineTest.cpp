/*
 * Checks how the engine turns an operation into a script run, log lines and a result, comparing
 * the texts exactly. The table tests build a new world for every case, so the run under test
 * starts at index 0 and nothing leaks between cases. A case starts its operation, answers the
 * task, drains the main queue and compares. Without a grant, or with a folder that is missing or
 * cannot be named, no task is made, yet the result still comes through the queue.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/AlignmentEngineFixture.h"
#include "engine/FinderScripts.h"
#include "platform/Format.h"

// The alignment operations: which script each runs, its log lines, and how
// its answer becomes a result.
namespace quorvel::test {
namespace {

using Result = AlignmentResult;

const std::string kProjects = "/Users/a/Projects";

// Pairs a name for the failure trace with a call on the engine, so one table can drive operations
// whose arguments differ.
struct Operation {
    const char* name;
    std::function<void(AlignmentEngine&, AlignmentEngine::ResultCompletion)> start;
};

const Operation kFrontWindow{"alignFrontWindow", [](auto& e, auto c) { e.alignFrontWindow(c); }};
const Operation kFrontWindowOrDesktop{"alignFrontWindowOrDesktop",
                                      [](auto& e, auto c) { e.alignFrontWindowOrDesktop(c); }};
const Operation kDesktop{"alignDesktop", [](auto& e, auto c) { e.alignDesktop(c); }};
const Operation kEverything{"alignEverything", [](auto& e, auto c) { e.alignEverything(c); }};
// No sort type is passed, so the stored one applies: with modification_date stored, the script is
// built with "modification date".
const Operation kOpenFolder{"openAndAlignFolder",
                            [](auto& e, auto c) { e.openAndAlignFolder(kProjects + "/", std::nullopt, c); }};
// An explicit sort type wins over the stored one: with the same modification_date stored, the
// script is still built with "kind".
const Operation kOpenFolderByKind{"openAndAlignFolder by kind",
                                  [](auto& e, auto c) { e.openAndAlignFolder(kProjects, SortType::type, c); }};

// A world whose scripts folder and Projects folder exist.
struct World : EngineWorld {
    // Without this folder openAndAlignFolder would answer folderNotFound and start no task.
    World() { fake.files->addDirectory(kProjects); }
};

using AlignmentEngineTest = AlignmentEngineFixture;

// Each operation looks for its own words. NO_WINDOW means no window to the front-window and
// open-folder operations but is plain success for the desktop one, while DESKTOP becomes
// desktopAligned for alignFrontWindowOrDesktop. Other text, or none, leaves the decision to the
// success flag: "DESKTOP " with its trailing space matches nothing and so is a success.
TEST(AlignmentEngine, AnswersBecomeResultsByTheFirstMatchingRule) {
    const auto failure = TaskOutcome::failure;
    const auto answer = TaskOutcome::answer;
    const std::string finderError = "Finder got an error: Can\u2019t get window 1.";
    struct Case {
        Operation op;
        TaskOutcome outcome;
        Result expected;
    } cases[] = {
        {kFrontWindow, answer("OK"), Result::success()},
        {kFrontWindow, answer("NO_WINDOW"), Result::noWindow()},
        {kFrontWindow, TaskOutcome::noResult(), Result::success()},
        {kFrontWindow, answer("no_window"), Result::success()},  // exact, case-sensitive
        {kFrontWindow, failure(finderError), Result::error(finderError)},
        {kFrontWindow, failure("NO_WINDOW"), Result::noWindow()},  // the text is tested before the flag

        {kFrontWindowOrDesktop, answer("WINDOW"), Result::success()},
        {kFrontWindowOrDesktop, answer("DESKTOP"), Result::desktopAligned()},
        {kFrontWindowOrDesktop, TaskOutcome::noResult(), Result::success()},
        {kFrontWindowOrDesktop, answer("DESKTOP "), Result::success()},
        {kFrontWindowOrDesktop, failure("DESKTOP"), Result::error("DESKTOP")},  // a failure stays one
        {kFrontWindowOrDesktop, failure(finderError), Result::error(finderError)},

        {kDesktop, answer("OK"), Result::success()},
        {kDesktop, answer("NO_WINDOW"), Result::success()},
        {kDesktop, failure(finderError), Result::error(finderError)},

        {kEverything, TaskOutcome::noResult(), Result::success()},
        {kEverything, failure(finderError), Result::error(finderError)},

        {kOpenFolder, answer("OK"), Result::success()},
        {kOpenFolder, answer("NO_WINDOW"), Result::noWindow()},
        {kOpenFolder, failure("NO_WINDOW"), Result::noWindow()},
        {kOpenFolder, failure(finderError), Result::error(finderError)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op.name) + ", " + ::testing::PrintToString(c.outcome));
        World world;
        c.op.start(world.engine, world.recordResult());
        ASSERT_EQ(world.fake.scriptTasks->runCount(), 1u);
        world.finishRun(0, c.outcome);
        world.fake.mainQueue->drain();
        // Comparing the whole vector also proves that the completion ran exactly once.
        EXPECT_EQ(world.results, std::vector<Result>{c.expected});
    }
}

// Runs each operation twice in one world, first answered and then failed, and compares the
// complete log each time. The start line must be there before the task ends and the result line
// after it; alignFrontWindow has neither, so its success logs nothing and its failure only the
// error line.
TEST(AlignmentEngine, EachOperationRunsItsScriptWithItsTermAndLogsStartAndResult) {
    const std::string term = "modification date";
    struct Case {
        Operation op;
        std::string script;
        Lines startLog;
        std::string resultPrefix;  // empty: the operation logs no result line
    } cases[] = {
        {kFrontWindow, FinderScripts::frontWindowScript(term), {}, ""},
        {kFrontWindowOrDesktop, FinderScripts::frontWindowOrDesktopScript(term),
         {"\U0001F504 Executing activeWindowOrDesktop alignment with arrangement: modification date"},
         "\U0001F504 activeWindowOrDesktop result: "},
        {kDesktop, FinderScripts::desktopScript(term),
         {"\U0001F5A5 Executing desktop alignment with arrangement: modification date"},
         "\U0001F5A5 Desktop alignment result: "},
        {kEverything, FinderScripts::everythingScript(term),
         {"\U0001F3AF Executing align everything with arrangement: modification date"},
         "\U0001F3AF Align everything result: "},
        // The path is logged and spliced as passed, trailing "/" included.
        {kOpenFolder, FinderScripts::openFolderScript(kProjects + "/", term),
         {"\U0001F4C2 Opening and aligning folder: /Users/a/Projects/ with arrangement: modification date"},
         "\U0001F4C2 Folder alignment result: "},
        {kOpenFolderByKind, FinderScripts::openFolderScript(kProjects, "kind"),
         {"\U0001F4C2 Opening and aligning folder: /Users/a/Projects with arrangement: kind"},
         "\U0001F4C2 Folder alignment result: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op.name);
        World world;
        // A sort other than the default, name, shows that the setting reaches the script: the
        // stored raw value has an underscore, the script term a space.
        world.fake.defaults->setObject(DefaultsValue("modification_date"), "sortType");

        c.op.start(world.engine, world.recordResult());
        ASSERT_EQ(world.fake.scriptTasks->runCount(), 1u);
        EXPECT_EQ(world.fake.scriptTasks->run(0).scriptText, c.script);
        EXPECT_EQ(world.fake.log->lines(), c.startLog);
        world.finishRun(0, TaskOutcome::answer("OK"));
        world.fake.mainQueue->drain();
        Lines expected = c.startLog;
        if (!c.resultPrefix.empty()) expected.push_back(c.resultPrefix + "success=true, result=OK");
        EXPECT_EQ(world.fake.log->lines(), expected);

        // Clearing the log leaves only the second run to compare; the task list is not cleared, so
        // that run has index 1.
        world.fake.log->clear();
        c.op.start(world.engine, world.recordResult());
        world.finishRun(1, TaskOutcome::failure("Finder got an error."));
        world.fake.mainQueue->drain();
        expected = c.startLog;
        expected.push_back("\u274C NSUserAppleScriptTask error: Finder got an error.");
        if (!c.resultPrefix.empty()) expected.push_back(c.resultPrefix + "success=false, result=Finder got an error.");
        EXPECT_EQ(world.fake.log->lines(), expected);
    }
}

TEST_F(AlignmentEngineTest, WithoutTheScriptsFolderAnAlignmentFailsLaterWithTheInstallText) {
    revoke();
    engine.alignDesktop(recordResult());
    // Even a failure that needs no script must not call back from inside the call, so callers meet
    // one order of events.
    EXPECT_TRUE(results.empty());

    fake.mainQueue->drain();
    EXPECT_EQ(results, std::vector<Result>{Result::error(notInstalledText())});
    EXPECT_EQ(onMainThread, std::vector<bool>{true});
    EXPECT_EQ(fake.log->lines(), (Lines{"\U0001F5A5 Executing desktop alignment with arrangement: name",
                                        "\u274C Scripts folder not installed",
                                        "\U0001F5A5 Desktop alignment result: success=false, result=" +
                                            notInstalledText()}));
    EXPECT_EQ(fake.files->writeCount(), 0);
}

// The existence check comes before the start line, the scripts-folder access and the task, which
// is why the log stays empty.
TEST_F(AlignmentEngineTest, OpeningAFolderThatIsNotThereTouchesNothing) {
    engine.openAndAlignFolder("/Users/a/Gone", SortType::name, recordResult());
    EXPECT_TRUE(results.empty());

    fake.mainQueue->drain();
    EXPECT_EQ(results, std::vector<Result>{Result::folderNotFound()});
    EXPECT_EQ(onMainThread, std::vector<bool>{true});
    EXPECT_TRUE(fake.log->lines().empty());
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 0);  // the scripts folder was not asked for
    EXPECT_EQ(fake.files->writeCount(), 0);
    EXPECT_EQ(fake.scriptTasks->runCount(), 0u);

    // Anything at the path counts, a file as well as a folder.
    fake.files->addFile("/Users/a/notes.txt", "");
    engine.openAndAlignFolder("/Users/a/notes.txt", SortType::name, recordResult());
    EXPECT_EQ(fake.scriptTasks->runCount(), 1u);
}

// A script is UTF-8 text and cannot name such a folder: the log gets one
// fixed line naming it, and the result carries the path as it can be shown.
TEST_F(AlignmentEngineTest, AFolderWhoseNameIsNotUtf8IsReportedWithoutRunningAScript) {
    // The lone byte E9 opens a multi-byte UTF-8 sequence that never continues, so the string is
    // invalid. In the expected texts it appears as the four characters backslash, x, E, 9.
    const std::string latin1 = "/Users/a/caf\xE9";
    fake.files->addDirectory(latin1);

    engine.openAndAlignFolder(latin1, SortType::name, recordResult());
    std::vector<bool> flags;
    // alignOpenedFolder hands back only a flag, so the reason for the refusal is found in the log
    // alone.
    engine.alignOpenedFolder(latin1 + "/", SortType::name, [&](bool success) { flags.push_back(success); });
    EXPECT_TRUE(results.empty());
    fake.mainQueue->drain();

    EXPECT_EQ(results, std::vector<Result>{Result::unusableFolderName("/Users/a/caf\\xE9")});
    EXPECT_EQ(flags, std::vector<bool>{false});
    // One line per call, in call order and without a start line. The second keeps the trailing
    // slash: a refused path is logged as it was passed, not trimmed.
    EXPECT_EQ(fake.log->lines(),
              (Lines{"\u274C Folder path is not UTF-8, no Finder script can name it: /Users/a/caf\\xE9",
                     "\u274C Folder path is not UTF-8, no Finder script can name it: /Users/a/caf\\xE9/"}));
    EXPECT_EQ(fake.scriptTasks->runCount(), 0u);
    EXPECT_EQ(fake.bookmarks->accessesStarted(), 0);
}

// The flag says whether the script ran without an error and ignores its text, so NO_WINDOW counts
// as true here. The path loses its trailing slash before it reaches the log and the script.
TEST(AlignmentEngine, AligningAnOpenedFolderTrimsItsPathAndReportsOnlyWhetherTheRunWorked) {
    // The log uses the sort's display name, Date Created, while the script below gets the term
    // "creation date".
    const std::string start = "\U0001F527 Aligning already-opened folder: /Users/a/Projects with sort Date Created";
    struct Case {
        TaskOutcome outcome;
        bool expected;
        Lines log;
    } cases[] = {
        {TaskOutcome::answer("OK"), true, {start, "\u2705 Folder aligned successfully"}},
        {TaskOutcome::noResult(), true, {start, "\u2705 Folder aligned successfully"}},
        {TaskOutcome::answer("NO_WINDOW"), true, {start, "\u2705 Folder aligned successfully"}},
        {TaskOutcome::failure("Finder got an error."), false,
         {start, "\u274C NSUserAppleScriptTask error: Finder got an error.", "\u274C Error aligning folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.outcome));
        EngineWorld world;  // no Projects folder: nothing checks that it exists
        std::vector<bool> flags;
        world.engine.alignOpenedFolder(kProjects + "/", SortType::creationDate,
                                       [&](bool success) { flags.push_back(success); });
        ASSERT_EQ(world.fake.scriptTasks->runCount(), 1u);
        EXPECT_EQ(world.fake.scriptTasks->run(0).scriptText,
                  FinderScripts::openedFolderScript(kProjects, "creation date"));
        world.finishRun(0, c.outcome);
        // The task has ended, but its completion still waits on the main queue.
        EXPECT_TRUE(flags.empty());
        world.fake.mainQueue->drain();
        EXPECT_EQ(flags, std::vector<bool>{c.expected});
        EXPECT_EQ(world.fake.log->lines(), c.log);
    }
}

// A separator counts only with a slash on both sides, the end of one path and the start of the
// next. In "/h/x|||/|||/h/|||y/" the first ||| follows x and the last precedes y, so just the
// middle one splits, giving "/h/x|||/" and "/h/|||y/". The four bars in "/h/||||/h/b/" split
// nothing, since either group of three has a bar as one neighbour. Text that is no path, such as
// OK, and a failed run both give an empty list.
TEST(AlignmentEngine, FinderWindowPathsSplitsTheAnswerBetweenPaths) {
    using Paths = std::vector<std::string>;
    struct Case {
        TaskOutcome outcome;
        Paths expected;
    } cases[] = {
        {TaskOutcome::answer("/Users/a/Projects/"), {"/Users/a/Projects/"}},
        {TaskOutcome::answer("/Users/a/|||/Users/a/Documents/|||/"), {"/Users/a/", "/Users/a/Documents/", "/"}},
        {TaskOutcome::answer("/x|y/ z/"), {"/x|y/ z/"}},               // pieces kept unchanged
        {TaskOutcome::answer("/a/|||/a/"), {"/a/", "/a/"}},             // duplicates stay for the caller
        // Every path is absolute and ends with "/": a "|||" inside a folder
        // name has no "/" on one side and splits nothing.
        {TaskOutcome::answer("/h/pipe|||name/|||/h/b/"), {"/h/pipe|||name/", "/h/b/"}},
        {TaskOutcome::answer("/h/x|||/|||/h/|||y/"), {"/h/x|||/", "/h/|||y/"}},
        {TaskOutcome::answer("/h/||||/h/b/"), {"/h/||||/h/b/"}},
        {TaskOutcome::answer(""), {}},
        {TaskOutcome::answer("OK"), {}},
        {TaskOutcome::noResult(), {}},
        {TaskOutcome::failure("/a/|||/b/"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.outcome));
        EngineWorld world;
        // Holds one list per call, so an empty answer, which is one empty list, differs from a
        // completion that never ran.
        std::vector<Paths> received;
        world.engine.finderWindowPaths([&](const Paths& paths) { received.push_back(paths); });
        ASSERT_EQ(world.fake.scriptTasks->runCount(), 1u);
        EXPECT_EQ(world.fake.scriptTasks->run(0).scriptText, FinderScripts::windowPathsScript());
        world.finishRun(0, c.outcome);
        world.fake.mainQueue->drain();
        EXPECT_EQ(received, std::vector<Paths>{c.expected});
    }
}

TEST_F(AlignmentEngineTest, DownloadsAndDocumentsComeFromTheStandardDirectoriesElseFromHome) {
    // With no standard directories set, both paths are built from this home.
    fake.files->home = "/Users/me";
    EXPECT_EQ(engine.downloadsPath(), "/Users/me/Downloads");
    EXPECT_EQ(engine.documentsPath(), "/Users/me/Documents");

    // Once a list is set, its first entry wins and home no longer matters: of these two downloads
    // entries only /Volumes/Data/Downloads is used.
    fake.files->standardDirectories[StandardDirectory::downloads] = {"/Volumes/Data/Downloads", "/Users/me/Dl"};
    fake.files->standardDirectories[StandardDirectory::documents] = {"/Users/me/Docs"};
    EXPECT_EQ(engine.downloadsPath(), "/Volumes/Data/Downloads");
    EXPECT_EQ(engine.documentsPath(), "/Users/me/Docs");
}

}  // namespace
}  // namespace quorvel::test
