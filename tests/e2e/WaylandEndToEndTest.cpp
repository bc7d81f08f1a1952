// The generated scripts against a native Wayland Thunar in a headless sway
// with no X11 at all: the windows Quorvel reads, in sway's focus order or in
// the order it saw them active, and the new order Thunar shows (read off a
// screenshot), and which window the accessibility bus says became active.
#include <fstream>
#include <sstream>

#include "WaylandSession.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

class WaylandEndToEnd : public WaylandSession {
protected:
    void SetUp() override {
        WaylandSession::SetUp();
        // A skip or fatal failure in the base class returns only from its own SetUp, so it has to
        // be asked for here before windows are opened.
        if (IsSkipped() || HasFatalFailure()) return;
        proj = makeFolder("Proj");
        // Names one way, sizes another: by size it is banana, cherry, apple.
        makeFile("Proj/apple.txt", std::string(1000, 'a'));
        // By name this file stands second, but with 90000 bytes against 20000 and 1000 it comes
        // first when the largest leads.
        makeFile("Proj/banana.txt", std::string(90000, 'b'));
        makeFile("Proj/cherry.txt", std::string(20000, 'c'));
        documents = makeFolder("Work/Documents");
        makeFile("Work/Documents/lemon.txt", "lemon");
        ASSERT_TRUE(openThunarWindow(proj)) << readFile(path("thunar.out"));
        ASSERT_TRUE(openThunarWindow(documents)) << readFile(path("thunar.out"));
    }

    Finished runScript(const std::string& script, bool withSwaySocket = true) {
        const std::string file = path("script.applescript");
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully written before the program reads it.
        std::ofstream(file) << script;
        std::vector<std::string> command{QUORVEL_FINDER_BINARY, "--finder", "xfce", "run", file};
        // Takes SWAYSOCK out of the child's environment only; the test's own calls to sway keep
        // it.
        if (!withSwaySocket) command.insert(command.begin(), {"env", "-u", "SWAYSOCK"});
        return runProgram(command);
    }

    std::string proj;
    std::string documents;
};

TEST_F(WaylandEndToEnd, QuorvelReadsThunarsWindowsFrontToBackWithoutX11) {
    struct Case {
        const char* name;
        bool swaySocket;
    };
    // Both sources must give the same answers; without the socket the order can only come from the
    // record of activations.
    for (const Case& c : {Case{"sway's focus order", true}, Case{"the activation history", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(focus("Proj - Thunar"));
        Finished paths = runScript(FinderScripts::windowPathsScript(), c.swaySocket);
        ASSERT_EQ(paths.status, 0) << paths.out;
        // Front window first, each path with a closing slash, "|||" between them.
        EXPECT_EQ(scriptAnswer(paths.out), proj + "/|||" + documents + "/") << paths.out;

        // Swapping the focus must swap the answer, which an order fixed by opening or by name
        // would not do.
        ASSERT_TRUE(focus("Documents - Thunar"));
        paths = runScript(FinderScripts::windowPathsScript(), c.swaySocket);
        ASSERT_EQ(paths.status, 0) << paths.out;
        EXPECT_EQ(scriptAnswer(paths.out), documents + "/|||" + proj + "/") << paths.out;
    }
}

TEST_F(WaylandEndToEnd, AligningTheActiveWindowShowsItsNewOrderWithoutAKeystroke) {
    ASSERT_TRUE(focus("Proj - Thunar"));
    const auto before = textOnScreen(path("before.png"));
    if (before) {
        // By name apple stands above banana. Were that not so at the start, the order found at the
        // end would prove nothing.
        ASSERT_LT(before->find("apple"), before->find("banana")) << *before;
    }

    const Finished ran = runScript(FinderScripts::frontWindowScript("size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(scriptAnswer(ran.out), "OK") << ran.out;
    // The focus did not move.
    EXPECT_TRUE(isActive("Proj - Thunar"));
    // Placed after the checks that need no OCR, so those run on a machine without tesseract too.
    if (!before) GTEST_SKIP() << "tesseract is not installed: the order on screen was not read";
    std::string after;
    ASSERT_TRUE(pollUntil([&] {
        after = textOnScreen(path("after.png")).value_or("");
        const auto banana = after.find("banana");
        const auto cherry = after.find("cherry");
        const auto apple = after.find("apple");
        // npos is the largest value there is: without these tests an unread apple would pass as
        // standing last.
        return banana != std::string::npos && cherry != std::string::npos && apple != std::string::npos &&
               banana < cherry && cherry < apple;
    })) << after;
}

std::string sortColumn(const std::string& folder) {
    const std::string out = runProgram({"gio", "info", "-a", "metadata::thunar-sort-column", folder}).out;
    const auto at = out.find("metadata::thunar-sort-column: ");
    // 30 is the length of the label searched for, blank included; the value runs from there to the
    // end of the line. A folder without the attribute gives "".
    return at == std::string::npos ? "" : out.substr(at + 30, out.find('\n', at) - at - 30);
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(WaylandEndToEnd, QuorvelAlignsTheActiveWindowAndSaysOnceWhereTheOrderCameFrom) {
    seedPreferences();
    const std::string log = path(".local/state/quorvel/quorvel.log");
    struct Case {
        const char* name;
        bool swaySocket;
        std::string* folder;
        const char* title;
        const char* line;
    };
    // The rounds align different folders, so the second cannot pass on the sort column the first
    // one left behind.
    const Case cases[] = {
        {"sway", true, &documents, "Documents - Thunar",
         "Window order: sway's focus order, most recently focused first (its IPC socket, SWAYSOCK)"},
        {"no compositor order", false, &proj, "Proj - Thunar",
         "Window order: the record of which window was active, kept since Quorvel started (this Wayland "
         "compositor tells no window order)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds write to one log. Its length now marks where this round begins, and the
        // searches below start there.
        const std::size_t logBefore = readFile(log).size();
        const std::string tmux = path(std::string(".tmux-") + (c.swaySocket ? "sway" : "history"));
        std::vector<std::string> start{"tmux", "-S", tmux, "-f", "/dev/null", "new-session", "-d", "-s", "q", "-x",
                                       "120", "-y", "40", "env"};
        // The list ends in "env" at this point, so -u becomes its option; the program has to be
        // added afterwards.
        if (!c.swaySocket) start.insert(start.end(), {"-u", "SWAYSOCK"});
        start.insert(start.end(), {QUORVEL_BINARY, "--terminal", "--finder", "xfce"});
        const Finished started = runProgram(start);
        ASSERT_EQ(started.status, 0) << started.out;
        ASSERT_TRUE(pollUntil([&] { return readFile(log).find("Quorvel ready!", logBefore) != std::string::npos; }))
            << readFile(log);
        // Only after "ready": without sway's socket, Quorvel knows just the activations since it
        // started.
        ASSERT_TRUE(focus(c.title));

        // Two alignments, so that a source line written each time would be counted twice below.
        // Waiting for press + 1 log lines keeps the second from overtaking the first.
        for (int press = 0; press < 2; ++press) {
            ASSERT_EQ(runProgram({QUORVEL_BINARY, "align", "window"}).status, 0);
            ASSERT_TRUE(pollUntil([&] { return count(readFile(log).substr(logBefore), "Aligning active window") ==
                                               static_cast<std::size_t>(press + 1); }));
        }
        // The log line waited for above marks the beginning of an alignment, so the folder's
        // stored sort column may follow later.
        EXPECT_TRUE(pollUntil([&] { return sortColumn(*c.folder) == "THUNAR_COLUMN_SIZE"; })) << readFile(log);
        EXPECT_TRUE(isActive(c.title));
        runProgram({QUORVEL_BINARY, "quit"});
        runProgram({"tmux", "-S", tmux, "kill-server"});
        const std::string said = readFile(log).substr(logBefore);
        EXPECT_EQ(count(said, c.line), 1u) << said;
    }
}

TEST_F(WaylandEndToEnd, TheFollowerSaysWhichThunarWindowBecomesActive) {
    ASSERT_TRUE(focus("Proj - Thunar"));
    keep({QUORVEL_ACTIVATIONS_BINARY}, "activations");
    // The focus may move only once the follower is listening; an earlier change would not be in
    // its output.
    ASSERT_TRUE(pollUntil([&] { return readFile(path("activations.out")).find("ready\n") != std::string::npos; }))
        << readFile(path("activations.out"));

    // Proj already has the focus, so Documents goes first: that way both calls are real changes.
    ASSERT_TRUE(focus("Documents - Thunar"));
    ASSERT_TRUE(focus("Proj - Thunar"));

    const std::string thunar = std::to_string(fileManagerPid_);
    EXPECT_TRUE(pollUntil([&] {
        // Compares the whole output, so a repeated or additional activation fails as well. With
        // process 4711 the second line is "4711", a tab and "Documents - Thunar".
        return readFile(path("activations.out")) ==
               "ready\n" + thunar + "\tDocuments - Thunar\n" + thunar + "\tProj - Thunar\n";
    })) << readFile(path("activations.out"));
}

}  // namespace
}  // namespace quorvel::integration
