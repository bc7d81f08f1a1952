// The long-lived quorvel-atspi as the backends see it: a stand-in reader (a
// shell script reading one request a line) plays the accessibility bus.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/session/ProcessAccessibility.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::session {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ProcessAccessibilityTest : public finder::test::TempHome {
protected:
    // A reader that notes each start's process id and each request, then
    // runs the script's body with the request in $line.
    std::string reader(const std::string& body, const std::string& onStart = "") {
        const std::string file = path("reader.sh");
        std::ofstream(file) << "#!/bin/sh\ncd '" << path("") << "'\necho $$ >> started\n[ \"$1\" = serve ] || exit 2\n"
                            << onStart << "\nwhile IFS= read -r line; do\nprintf '%s\\n' \"$line\" >> asked\n"
                            << body << "\ndone\n";
        ::chmod(file.c_str(), 0755);
        return file;
    }
    std::string text(const std::string& name) {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<int> starts() {
        std::vector<int> pids;
        std::ifstream in(path("started"));
        for (int pid; in >> pid;) pids.push_back(pid);
        return pids;
    }
    std::vector<std::string> logged;
    ReaderProcess::Log log() {
        return [this](const std::string& line) { logged.push_back(line); };
    }
};

constexpr auto kPatient = std::chrono::milliseconds(10000);

TEST_F(ProcessAccessibilityTest, OneListingGivesEachWindowItsFolderUntilAControlIsPressed) {
    auto process = std::make_shared<ReaderProcess>(reader(R"(
case "$line" in
windows*) printf '0\t0\t1\t2\t640\t480\t+/home/u/Work/Documents\tDocuments\n'
          printf '1\t1\t5\t6\t7\t8\t-its path bar shows no whole path\tnotes - a\\ttab\n'
          echo ok ;;
folder*) echo /home/u; echo ok ;;
press*) echo ok ;;
esac)"));
    ProcessAccessibility bus(FolderWidget::pathBar, process);

    auto windows = bus.windowsOf(42);

    ASSERT_TRUE(windows) << windows.error().localizedDescription;
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0].title, "Documents");
    EXPECT_FALSE((*windows)[0].active);
    EXPECT_EQ((*windows)[0].rect.width, 640);
    EXPECT_EQ((*windows)[1].title, "notes - a\ttab");  // a title may hold anything
    EXPECT_TRUE((*windows)[1].active);
    EXPECT_EQ(text("asked"), "windows\t42\tpathbar\n");
    EXPECT_EQ(bus.folderShown(0, FolderWidget::pathBar).value(), "/home/u/Work/Documents");
    auto unreadable = bus.folderShown(1, FolderWidget::pathBar);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().localizedDescription, "its path bar shows no whole path");
    EXPECT_EQ(text("asked"), "windows\t42\tpathbar\n");  // nothing asked again for what the listing read

    // After a press the window may show another folder: asked again, naming the window by handle and title.
    ASSERT_FALSE(bus.press(1, {Control::Kind::menuItem, {"View", "Reload"}}));
    EXPECT_EQ(bus.folderShown(1, FolderWidget::pathBar).value(), "/home/u");
    EXPECT_EQ(text("asked"),
              "windows\t42\tpathbar\npress\t42\t1\tnotes - a\\ttab\tmenu\tView\tReload\n"
              "folder\t42\t1\tnotes - a\\ttab\tpathbar\n");
    EXPECT_FALSE(bus.folderShown(7, FolderWidget::pathBar));
    EXPECT_EQ(starts().size(), 1u);  // one reader answered them all
    EXPECT_TRUE(logged.empty());
}

TEST_F(ProcessAccessibilityTest, ATitleIsAwaitedOnlyOnceTheReaderWatchesIt) {
    ProcessAccessibility bus(FolderWidget::locationEntry, std::make_shared<ReaderProcess>(reader(R"(
case "$line" in
windows*) printf '0	1	0	0	9	9	+/home/u	u - Thunar
'; echo ok ;;
await-title*) echo 1; echo ok ;;
*) echo ok ;;
esac)")));
    ASSERT_TRUE(bus.windowsOf(42));

    ASSERT_FALSE(bus.watchTitle(0));
    EXPECT_TRUE(bus.awaitTitle(0, std::chrono::milliseconds(250)));
    // Awaited once per watch: a second wait has nothing to wait on (and no time here).
    EXPECT_FALSE(bus.awaitTitle(0, std::chrono::milliseconds(0)));
    EXPECT_EQ(text("asked"), "windows\t42\tlocation\nwatch-title\t42\t0\tu - Thunar\n"
                             "await-title\t42\t0\tu - Thunar\t250\n");
}

TEST_F(ProcessAccessibilityTest, AMenuItemIsCheckedOnlyWhenTheReaderSaysOne) {
    ProcessAccessibility bus(FolderWidget::pathBar, std::make_shared<ReaderProcess>(reader(R"(
case "$line" in
windows*) printf '0	1	0	0	9	9	+/home/u	u
'; echo ok ;;
*"By Size") echo 1; echo ok ;;
*"By Name") echo 0; echo ok ;;
*) echo "error	The window has no View \u2192 By Date." ;;
esac)")));
    ASSERT_TRUE(bus.windowsOf(42));

    EXPECT_EQ(bus.isChecked(0, {Control::Kind::menuItem, {"View", "By Size"}}).value(), true);
    EXPECT_EQ(bus.isChecked(0, {Control::Kind::menuItem, {"View", "By Name"}}).value(), false);
    EXPECT_FALSE(bus.isChecked(0, {Control::Kind::menuItem, {"View", "By Date"}}));
    EXPECT_FALSE(bus.isChecked(3, {Control::Kind::menuItem, {"View", "By Size"}}));  // no such window
    EXPECT_EQ(text("asked"), "windows\t42\tpathbar\nchecked\t42\t0\tu\tmenu\tView\tBy Size\n"
                             "checked\t42\t0\tu\tmenu\tView\tBy Name\nchecked\t42\t0\tu\tmenu\tView\tBy Date\n");
}

TEST_F(ProcessAccessibilityTest, WhatTheReaderSaysWhenItFailsIsTheError) {
    ProcessAccessibility failing(
        FolderWidget::locationEntry,
        std::make_shared<ReaderProcess>(reader("printf 'error\\tThe window \u201cDocuments\u201d is no longer there.\\n'")));
    auto windows = failing.windowsOf(42);
    ASSERT_FALSE(windows);
    EXPECT_EQ(windows.error().localizedDescription, "The window \u201cDocuments\u201d is no longer there.");

    ProcessAccessibility missing(FolderWidget::locationEntry, std::make_shared<ReaderProcess>(path("no-such-reader")));
    auto none = missing.windowsOf(42);
    ASSERT_FALSE(none);
    EXPECT_THAT(none.error().localizedDescription, HasSubstr("Can't read the accessibility bus"));
}

TEST_F(ProcessAccessibilityTest, AWarmedReaderIsTheOneTheFirstReadFinds) {
    const std::string answers = R"(case "$line" in windows*) printf '0\t1\t0\t0\t9\t9\t+/home/u\tu\n'; echo ok ;; *) echo ok ;; esac)";
    {
        // Warmed and then left: its first walk is asked for once, the reader started once, nothing said.
        ReaderProcess process(reader(answers), log());
        process.warm([] { return std::vector<std::string>{"windows", "42", "location"}; }, kPatient);
        process.warm([] { return std::vector<std::string>{"windows", "43", "location"}; }, kPatient);
    }
    EXPECT_EQ(text("asked"), "windows\t42\tlocation\n");
    EXPECT_EQ(starts().size(), 1u);
    EXPECT_TRUE(logged.empty());

    // A read that comes while it warms is answered by the same reader, whichever goes first.
    std::remove(path("asked").c_str());
    std::remove(path("started").c_str());
    auto process = std::make_shared<ReaderProcess>(reader(answers), log());
    process->warm([] { return std::vector<std::string>{"windows", "42", "location"}; }, kPatient);
    {
        ProcessAccessibility bus(FolderWidget::locationEntry, process);
        auto windows = bus.windowsOf(42);
        ASSERT_TRUE(windows) << windows.error().localizedDescription;
        ASSERT_EQ(windows->size(), 1u);
        EXPECT_EQ(bus.folderShown(0, FolderWidget::locationEntry).value(), "/home/u");
    }
    process.reset();  // waits for the warming to end
    EXPECT_EQ(text("asked"), "windows\t42\tlocation\nwindows\t42\tlocation\n");
    EXPECT_EQ(starts().size(), 1u);

    // Nothing to ask (the file manager is not running yet): the reader is only started.
    std::remove(path("started").c_str());
    ReaderProcess started(reader(answers));
    started.warm([] { return std::vector<std::string>{}; }, kPatient);
    auto answered = started.ask({"windows", "7", "location"}, kPatient);
    ASSERT_TRUE(answered) << answered.error().localizedDescription;
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(ProcessAccessibilityTest, AReaderThatDoesNotAnswerInTimeIsKilledAndAFreshOneStarted) {
    // A reader that never answers "hang" (a file manager that holds it up).
    ReaderProcess process(reader(R"(case "$line" in hang) exec sleep 600 ;; *) echo ok ;; esac)"), log());
    ASSERT_TRUE(process.ask({"windows", "42"}, kPatient));
    const pid_t hung = process.processId();

    // No time at all to answer: whatever the reader does, it is late.
    auto late = process.ask({"hang"}, std::chrono::milliseconds(0));

    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().localizedDescription, "The accessibility bus did not answer within 0 seconds.");
    EXPECT_THAT(logged, ElementsAre("quorvel-atspi did not answer within 0 seconds, so it was stopped and a fresh "
                                    "one started"));
    EXPECT_TRUE(::kill(hung, 0) != 0 && errno == ESRCH) << "the hung reader is still there";
    EXPECT_NE(process.processId(), hung);
    auto answered = process.ask({"windows", "42"}, kPatient);
    ASSERT_TRUE(answered) << answered.error().localizedDescription;
}

TEST_F(ProcessAccessibilityTest, AReaderThatStoppedIsStartedAfreshAndAskedOnceMore) {
    ReaderProcess crashing(reader("echo ok", "if [ ! -e crashed ]; then : > crashed; read -r line; exit 1; fi"), log());
    auto answered = crashing.ask({"windows", "42"}, kPatient);
    ASSERT_TRUE(answered) << answered.error().localizedDescription;
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_THAT(logged, ElementsAre("quorvel-atspi had stopped; a fresh one was started"));

    // One that stops at every request is not started over and over.
    ReaderProcess dead(path("dead.sh"));
    std::ofstream(path("dead.sh")) << "#!/bin/sh\nexit 1\n";
    ::chmod(path("dead.sh").c_str(), 0755);
    auto failed = dead.ask({"windows", "42"}, kPatient);
    ASSERT_FALSE(failed);
    EXPECT_THAT(failed.error().localizedDescription, HasSubstr("stopped without answering"));
}

}  // namespace
}  // namespace quorvel::session
