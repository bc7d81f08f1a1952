// quorvel-finder, the command line a person plays Finder's user with.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FinderTestSupport.h"
#include "engine/FinderScripts.h"
#include "finder/cli/FinderCommand.h"
#include "linux/LinuxWorkspace.h"

namespace quorvel::finder::test {
namespace {

// One run's exit status with its two streams kept apart, so a test can check that a failure prints
// nothing on standard output.
struct Ran {
    int status;
    std::string out;
    std::string err;
};

// Each run builds its environment anew, so one command learns of an earlier one only through the
// files under the temporary home.
class Command : public TempHome {
protected:
    Ran run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        // The lambda takes the place of real waiting: a script's delay is noted and costs the test
        // no time.
        CommandEnvironment environment{places(), [this](double seconds) { delays.push_back(seconds); }};
        const int status = runFinderCommand(args, out, err, environment);
        return {status, out.str(), err.str()};
    }

    // Each call overwrites the same file, so a script has to be run before the next one is
    // written. The temporary stream closes at the end of its statement, so the text is on disk
    // when the path is returned.
    std::string script(const std::string& text) {
        const std::string file = path("script.applescript");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Nothing clears this between runs, so it holds the delays of the whole test in order.
    std::vector<double> delays;
};

TEST_F(Command, UsageErrorsExitWithTwoAndSayWhy) {
    // The cases cover no command, an unknown one, missing or surplus operands, and a folder given
    // together with the option that replaces it.
    const std::vector<std::vector<std::string>> cases{
        {}, {"fly"}, {"open"}, {"open", "a", "b"}, {"close"}, {"close", "a", "--all"}, {"front"},
        {"windows", "extra"}, {"show"}, {"show", "a", "--desktop"}, {"run"}, {"activate", "now"}, {"reset", "all"},
    };
    for (const auto& args : cases) {
        // The first case is empty, so args[0] must not be read for it.
        SCOPED_TRACE(args.empty() ? "(nothing)" : args[0]);
        const Ran ran = run(args);
        EXPECT_EQ(ran.status, 2);
        EXPECT_TRUE(ran.out.empty());
        EXPECT_NE(ran.err.find("quorvel-finder"), std::string::npos);
    }
    const Ran help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: quorvel-finder COMMAND"), std::string::npos);
    EXPECT_TRUE(help.err.empty());
}

TEST_F(Command, APersonOpensClosesAndSwitchesApplications) {
    makeFolder("a");
    makeFolder("b");
    EXPECT_EQ(run({"front", "com.example.editor"}).status, 0);
    // A separate reader over the same places sees what the command stored, which shows that both
    // agree on the state file.
    EXPECT_EQ(LinuxWorkspace(places()).frontmostApplicationBundleIdentifier(), "com.example.editor");
    EXPECT_EQ(run({"open", path("a")}).status, 0);
    EXPECT_EQ(LinuxWorkspace(places()).frontmostApplicationBundleIdentifier(), kFinderBundleId);
    // The trailing slash must not become part of the window's target: the listing below shows the
    // path without it.
    EXPECT_EQ(run({"open", path("b") + "/"}).status, 0);
    // Windows are listed front to back, so b, opened last, comes first; the desktop follows
    // without a number.
    EXPECT_EQ(run({"windows"}).out, "Frontmost: com.apple.finder\n1. " + path("b") + "  (icon view, not arranged)\n2. " +
                                        path("a") + "  (icon view, not arranged)\nDesktop: " + desktop() +
                                        "  (not arranged)\n");
    const Ran json = run({"windows", "--json"});
    EXPECT_NE(json.out.find("\"target\": \"" + path("b") + "\""), std::string::npos);

    EXPECT_EQ(run({"close", path("a")}).status, 0);
    // The first close took the only window on this folder. The repeat is a failure of the request,
    // status 1, not a usage error, status 2.
    const Ran missing = run({"close", path("a")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no Finder window shows"), std::string::npos);
    // Opening folders left Finder in front, so another application goes first; otherwise the check
    // after activate would pass even if activate did nothing.
    EXPECT_EQ(run({"front", "com.example.editor"}).status, 0);
    EXPECT_EQ(run({"activate"}).status, 0);
    EXPECT_EQ(LinuxWorkspace(places()).frontmostApplicationBundleIdentifier(), kFinderBundleId);
    EXPECT_EQ(run({"close", "--all"}).status, 0);
    EXPECT_NE(run({"windows"}).out.find("No Finder windows."), std::string::npos);

    const Ran nowhere = run({"open", path("nowhere")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find(path("nowhere")), std::string::npos);
}

// The folder-open monitor asks the same workspace every few seconds; each
// answer follows the state file as it is at that moment.
TEST_F(Command, TheFrontmostApplicationFollowsEveryChangeOfTheFile) {
    // One object serves the whole test, so an answer it wrongly held on to would show up.
    const LinuxWorkspace workspace(places());
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), kFinderBundleId);  // no file yet
    // The names have equal length and follow each other quickly, so a change noticed only by the
    // file's size would be missed. The third repeats the first, so old answers must not linger
    // either.
    for (const std::string app : {"com.example.aaaa", "com.example.bbbb", "com.example.aaaa"}) {
        ASSERT_EQ(run({"front", app}).status, 0);
        EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), app);
        EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), app);
    }
    // Unreadable state gives no answer at all, unlike the missing file above, which counts as
    // Finder being in front.
    std::ofstream(places().stateDirectory + "/finder-state.json", std::ios::trunc) << "{broken";
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), std::nullopt);
    ASSERT_EQ(run({"activate"}).status, 0);  // sets the broken file aside
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), kFinderBundleId);
    ASSERT_EQ(run({"reset"}).status, 0);
    ASSERT_EQ(run({"front", "com.example.cccc"}).status, 0);
    EXPECT_EQ(workspace.frontmostApplicationBundleIdentifier(), "com.example.cccc");
}

TEST_F(Command, ShowDrawsTheGridAndListsPositions) {
    // The names tell the orders apart: by plain character codes Notes would come first and
    // file10.txt before file2.txt.
    for (const char* name : {"file10.txt", "file2.txt", "Notes"}) makeFile(std::string("f/") + name, "x");
    makeFile("home/Desktop/todo.txt", "x");
    // The folder exists, but show draws a window's layout, so without a window it fails.
    EXPECT_EQ(run({"show", path("f")}).status, 1);  // no window yet
    ASSERT_EQ(run({"open", path("f")}).status, 0);
    ASSERT_EQ(run({"run", script(FinderScripts::frontWindowScript("name"))}).out, "OK\n");

    const Ran grid = run({"show", path("f")});
    EXPECT_EQ(grid.status, 0);
    // Each cell but the last in a row is padded to 16 characters: file2.txt has 9 and gets 7
    // spaces, file10.txt has 10 and gets 6.
    EXPECT_EQ(grid.out, path("f") + "  (icon view, arranged by name, 3 icons)\n"
                                   "file2.txt       file10.txt      Notes\n");
    // file10.txt is second by name, so it sits in the second column of the first row.
    const Ran json = run({"show", path("f"), "--json"});
    EXPECT_NE(json.out.find("\"name\": \"file10.txt\",\n            \"x\": 150,\n            \"y\": 50"),
              std::string::npos)
        << json.out;
    const Ran desktopGrid = run({"show", "--desktop"});
    EXPECT_EQ(desktopGrid.out, "Desktop " + desktop() + "  (icon view, not arranged, 1 icon)\ntodo.txt\n");
}

TEST_F(Command, RunAnswersEveryGeneratedScriptLikeOsascript) {
    makeFile("f/a.txt", "x");
    // The first three scripts need a Finder without windows; the later answers depend on the
    // window that openFolderScript opens.
    EXPECT_EQ(run({"run", script(FinderScripts::frontWindowScript("kind"))}).out, "NO_WINDOW\n");
    EXPECT_EQ(run({"run", script(FinderScripts::frontWindowOrDesktopScript("kind"))}).out, "DESKTOP\n");
    EXPECT_EQ(run({"run", script(FinderScripts::windowPathsScript())}).out, "\n");
    EXPECT_EQ(run({"run", script(FinderScripts::openFolderScript(path("f"), "size"))}).out, "OK\n");
    // The comparison covers all runs so far, so it also proves that the three earlier scripts
    // asked for no delay.
    EXPECT_EQ(delays, std::vector<double>{1.0});
    EXPECT_EQ(run({"run", script(FinderScripts::frontWindowOrDesktopScript("name"))}).out, "WINDOW\n");
    EXPECT_EQ(run({"run", script(FinderScripts::desktopScript("creation date"))}).out, "OK\n");
    EXPECT_EQ(run({"run", script(FinderScripts::everythingScript("modification date"))}).out, "OK\n");
    EXPECT_EQ(run({"run", script(FinderScripts::openedFolderScript(path("f"), "kind"))}).out, "OK\n");
    EXPECT_EQ(run({"run", script(FinderScripts::windowPathsScript())}).out, path("f") + "/\n");
    // The window went from size to name to modification date to kind; the last script to touch it
    // decides.
    EXPECT_NE(run({"windows"}).out.find(path("f") + "  (icon view, arranged by kind)"), std::string::npos);

    const Ran failed = run({"run", script("tell application \"Finder\"\n    clean up front Finder window by name\n"
                                          "    set x to text 1 thru -2 of \"\"\nend tell")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_EQ(failed.err, "quorvel-finder: Error on line 3: Can't get text 1 thru -2 of \"\".\n");
    EXPECT_EQ(run({"run", path("no-such-script")}).status, 1);

    EXPECT_EQ(run({"reset"}).status, 0);
    EXPECT_NE(run({"windows"}).out.find("No Finder windows."), std::string::npos);
}

TEST_F(Command, TheProgramReportsThroughItsExitStatusAndStreams) {
    // Runs the built program itself, which the in-process runs cannot stand for. It inherits the
    // HOME and XDG variables set for the temporary home.
    const auto shell = [&](const std::string& arguments) {
        const std::string command = std::string(QUORVEL_FINDER_BINARY) + " " + arguments + " >" + path("out") +
                                    " 2>" + path("err");
        // On Linux system() answers a wait status, not the exit code: an exit with 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2.
        const int status = std::system(command.c_str());
        std::ifstream out(path("out"));
        std::ifstream err(path("err"));
        return Ran{WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(out), {}),
                   std::string(std::istreambuf_iterator<char>(err), {})};
    };
    EXPECT_EQ(shell("--help").status, 0);
    const Ran answered = shell("run '" + script("return \"fine\"") + "'");
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.out, "fine\n");
    // The script file reads return "a\q", whose escape is rejected. A bad script gives 1; status 2
    // is kept for a bad command line, as below.
    const Ran failed = shell("run '" + script("return \"a\\q\"") + "'");
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find("Syntax error on line 1"), std::string::npos);
    EXPECT_EQ(shell("bogus").status, 2);
}

}  // namespace
}  // namespace quorvel::finder::test
