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

// What the script answered: its output less quorvel-finder's own lines about the Finder it chose.
std::string answer(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("quorvel-finder: ", 0) != 0) return line;
    }
    return "";
}

class WaylandEndToEnd : public WaylandSession {
protected:
    void SetUp() override {
        WaylandSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        proj = makeFolder("Proj");
        // Names one way, sizes another: by size it is banana, cherry, apple.
        makeFile("Proj/apple.txt", std::string(1000, 'a'));
        makeFile("Proj/banana.txt", std::string(90000, 'b'));
        makeFile("Proj/cherry.txt", std::string(20000, 'c'));
        documents = makeFolder("Work/Documents");
        makeFile("Work/Documents/lemon.txt", "lemon");
        ASSERT_TRUE(openThunarWindow(proj)) << readFile(path("thunar.out"));
        ASSERT_TRUE(openThunarWindow(documents)) << readFile(path("thunar.out"));
    }

    Finished runScript(const std::string& script, bool withSwaySocket = true) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        std::vector<std::string> command{QUORVEL_FINDER_BINARY, "--finder", "xfce", "run", file};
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
    for (const Case& c : {Case{"sway's focus order", true}, Case{"the activation history", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(focus("Proj - Thunar"));
        Finished paths = runScript(FinderScripts::windowPathsScript(), c.swaySocket);
        ASSERT_EQ(paths.status, 0) << paths.out;
        EXPECT_EQ(answer(paths.out), proj + "/|||" + documents + "/") << paths.out;

        ASSERT_TRUE(focus("Documents - Thunar"));
        paths = runScript(FinderScripts::windowPathsScript(), c.swaySocket);
        ASSERT_EQ(paths.status, 0) << paths.out;
        EXPECT_EQ(answer(paths.out), documents + "/|||" + proj + "/") << paths.out;
    }
}

TEST_F(WaylandEndToEnd, AligningTheActiveWindowShowsItsNewOrderWithoutAKeystroke) {
    ASSERT_TRUE(focus("Proj - Thunar"));
    const auto before = textOnScreen(path("before.png"));
    if (before) {
        ASSERT_LT(before->find("apple"), before->find("banana")) << *before;
    }

    const Finished ran = runScript(FinderScripts::frontWindowScript("size"));

    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(answer(ran.out), "OK") << ran.out;
    // The focus did not move.
    EXPECT_TRUE(isActive("Proj - Thunar"));
    if (!before) GTEST_SKIP() << "tesseract is not installed: the order on screen was not read";
    std::string after;
    ASSERT_TRUE(pollUntil([&] {
        after = textOnScreen(path("after.png")).value_or("");
        const auto banana = after.find("banana");
        const auto cherry = after.find("cherry");
        const auto apple = after.find("apple");
        return banana != std::string::npos && cherry != std::string::npos && apple != std::string::npos &&
               banana < cherry && cherry < apple;
    })) << after;
}

TEST_F(WaylandEndToEnd, TheFollowerSaysWhichThunarWindowBecomesActive) {
    ASSERT_TRUE(focus("Proj - Thunar"));
    keep({QUORVEL_ACTIVATIONS_BINARY}, "activations");
    ASSERT_TRUE(pollUntil([&] { return readFile(path("activations.out")).find("ready\n") != std::string::npos; }))
        << readFile(path("activations.out"));

    ASSERT_TRUE(focus("Documents - Thunar"));
    ASSERT_TRUE(focus("Proj - Thunar"));

    const std::string thunar = std::to_string(thunarPid_);
    EXPECT_TRUE(pollUntil([&] {
        return readFile(path("activations.out")) ==
               "ready\n" + thunar + "\tDocuments - Thunar\n" + thunar + "\tProj - Thunar\n";
    })) << readFile(path("activations.out"));
}

}  // namespace
}  // namespace quorvel::integration
