// quorvel's commands on a private session bus: a running Quorvel (the
// terminal front end, fed from a pipe that stays open) takes each command the
// way its menu item runs, a second start finds it, signals end it as Quit
// does, with nobody there each command says so in one line, and another
// program holding the name is named and fails both; the command answers
// those itself and hands every run to the program proper.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "Processes.h"
#include "TempHome.h"

namespace quorvel::integration {
namespace {

// Waits up to 10 s for a process we started; answers its exit status, or -1.
int waitForExit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

class ControlEndToEnd : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        if (std::system("command -v dbus-daemon >/dev/null") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
        environment_.save({"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "LANG"});
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
        ::setenv("LANG", "C.UTF-8", 1);
        const std::string output = path("bus.out");
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, output);
        ASSERT_NE(bus_, 0);
        const auto address = waitFor(output, "\n");
        ASSERT_TRUE(address) << "the session bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->substr(0, address->find('\n')).c_str(), 1);
    }

    void TearDown() override {
        if (input_ >= 0) ::close(input_);
        for (const pid_t pid : {program_, bus_}) {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
        }
        environment_.restore();
        TempHome::TearDown();
    }

    // Polls a file (up to 10 s) until it holds the text; answers its content.
    std::optional<std::string> waitFor(const std::string& file, const std::string& text, std::size_t after = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string content = readFile(file);
            if (content.find(text, after) != std::string::npos) return content;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    std::string output() const { return path("quorvel.out"); }

    // The first Quorvel, in the terminal front end with its log copied to its
    // output; its input is a pipe that stays open, so it waits for commands.
    void startQuorvel() {
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        program_ = spawn({QUORVEL_BINARY, "--terminal", "--verbose"}, output(), pipe[0]);
        ::close(pipe[0]);
        input_ = pipe[1];
        ASSERT_NE(program_, 0);
        ASSERT_TRUE(waitFor(output(), "Quorvel ready!")) << readFile(output());
    }

    // One run of `quorvel ARGUMENTS`, to its end.
    Ran quorvel(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{QUORVEL_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const std::string out = path("command.out");
        std::filesystem::remove(out);
        Ran ran;
        if (const pid_t pid = spawn(command, out)) ran.status = waitForExit(pid);
        ran.out = readFile(out);
        return ran;
    }

    SavedEnvironment environment_;
    pid_t bus_ = 0;
    pid_t program_ = 0;
    int input_ = -1;
};

TEST_F(ControlEndToEnd, EachCommandRunsItsMenuItemInTheRunningQuorvel) {
    startQuorvel();
    // The first alignment asks for the scripts folder; the log line comes first, as from the menu.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands{
        {{"align", "window"}, "] Aligning active window\n"},
        {{"align", "desktop"}, "] Aligning Desktop\n"},
        {{"align", "downloads"}, "] Aligning Downloads\n"},
        {{"align", "documents"}, "] Aligning Documents\n"},
        {{"align", "everything"}, "] Aligning everything\n"},
        {{"menu"}, "Quit Quorvel"},
    };
    for (const auto& [arguments, effect] : commands) {
        const std::size_t before = readFile(output()).size();
        const Ran ran = quorvel(arguments);
        EXPECT_EQ(ran.status, 0) << arguments.back() << ": " << ran.out;
        EXPECT_EQ(ran.out, "") << arguments.back();
        EXPECT_TRUE(waitFor(output(), effect, before)) << arguments.back() << " did not reach Quorvel:\n"
                                                       << readFile(output());
    }

    // An empty favourite slot has no menu item: refused, in one line.
    const Ran favourite = quorvel({"align", "favourite", "3"});
    EXPECT_EQ(favourite.status, 1);
    EXPECT_EQ(favourite.out, "quorvel: Quorvel did not take the command: favourite slot 3 is empty\n");

    // A second start finds the first, says so in one line and opens its menu.
    const std::size_t before = readFile(output()).size();
    const Ran second = quorvel({"--terminal"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "quorvel: Quorvel is already running; opening its menu\n");
    EXPECT_TRUE(waitFor(output(), "Quit Quorvel", before)) << readFile(output());

    // quit ends it as the menu's Quit does; then nobody is there.
    EXPECT_EQ(quorvel({"quit"}).status, 0);
    EXPECT_EQ(waitForExit(program_), 0) << readFile(output());
    program_ = 0;
    EXPECT_NE(readFile(output()).find("Global hotkey unregistered"), std::string::npos) << readFile(output());
    const Ran gone = quorvel({"menu"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.out, "quorvel: Quorvel is not running\n");
}

TEST_F(ControlEndToEnd, TerminationSignalsEndQuorvelAsQuitDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::filesystem::remove(output());
        startQuorvel();
        ASSERT_EQ(::kill(program_, signal), 0);
        EXPECT_EQ(waitForExit(program_), 0) << "signal " << signal << ":\n" << readFile(output());
        program_ = 0;
        ::close(input_);
        input_ = -1;
        EXPECT_NE(readFile(output()).find("Global hotkey unregistered"), std::string::npos) << signal;
        // The bus name went with it: the next start is the one Quorvel again.
        EXPECT_EQ(quorvel({"quit"}).status, 1) << signal;
    }
}

TEST_F(ControlEndToEnd, WithNobodyToAskEachCommandSaysSoInOneLine) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"align", "window"}, {"menu"}, {"quit"}}) {
        const Ran ran = quorvel(arguments);
        EXPECT_EQ(ran.status, 1) << arguments.back();
        EXPECT_EQ(ran.out, "quorvel: Quorvel is not running\n") << arguments.back();
    }
    // No session bus at all.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path("no-bus")).c_str(), 1);
    const Ran noBus = quorvel({"align", "window"});
    EXPECT_EQ(noBus.status, 1);
    EXPECT_EQ(noBus.out.rfind("quorvel: Quorvel is not running (no session bus", 0), 0u) << noBus.out;
    EXPECT_EQ(std::count(noBus.out.begin(), noBus.out.end(), '\n'), 1) << noBus.out;
}

// Another program holding the name answers every call it gets, as if it
// took it. Quorvel tells it apart by asking for its control interface: the
// command is not sent, a second start does not stand down, and both name the
// holder by its bus name and process id and fail.
TEST_F(ControlEndToEnd, AnotherProgramHoldingTheNameIsNamedAndGetsNoCommand) {
    const char* python = "/usr/bin/python3";
    if (std::system("/usr/bin/python3 -c 'import dbus, dbus.lowlevel, dbus.mainloop.glib' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-dbus is not installed";
    }
    const std::string script = makeFile("holder.py", R"(import sys
import dbus, dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
if bus.request_name("com.quorvel.app", dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != 1:
    sys.exit(3)
def answer(connection, message):
    if isinstance(message, dbus.lowlevel.MethodCallMessage) and message.get_destination() != "org.freedesktop.DBus":
        print("called " + str(message.get_member()), flush=True)
        connection.send_message(dbus.lowlevel.MethodReturnMessage(message))
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
bus.add_message_filter(answer)
print("holding", flush=True)
GLib.MainLoop().run()
)");
    const std::string holderOutput = path("holder.out");
    program_ = spawn({python, script}, holderOutput);
    ASSERT_NE(program_, 0);
    ASSERT_TRUE(waitFor(holderOutput, "holding\n")) << readFile(holderOutput);
    const std::string process = "process " + std::to_string(program_) + "\\)\n";
    const std::regex holder(" another program holds com\\.quorvel\\.app \\(bus name :[0-9]+\\.[0-9]+, " + process);

    const Ran align = quorvel({"align", "window"});
    EXPECT_EQ(align.status, 1);
    EXPECT_EQ(align.out.rfind("quorvel: Quorvel is not running;", 0), 0u) << align.out;
    EXPECT_TRUE(std::regex_search(align.out, holder)) << align.out;

    const Ran second = quorvel({"--terminal"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out.rfind("quorvel: cannot start:", 0), 0u) << second.out;
    EXPECT_TRUE(std::regex_search(second.out, holder)) << second.out;
    EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;

    // Only the question whether it is Quorvel reached the holder.
    const std::string calls = readFile(holderOutput);
    EXPECT_EQ(calls.find("AlignWindow"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("ShowMenu"), std::string::npos) << calls;
    EXPECT_NE(calls.find("called Introspect"), std::string::npos) << calls;
}

TEST_F(ControlEndToEnd, TheDesktopFrontEndWithoutADisplayEndsWithOneLine) {
    for (const char* display : {"", ":64999"}) {
        if (*display) ::setenv("DISPLAY", display, 1);
        const Ran ran = quorvel({"--desktop"});
        EXPECT_EQ(ran.status, 1) << display;
        EXPECT_EQ(ran.out.rfind("quorvel: cannot start the desktop front end: ", 0), 0u) << ran.out;
        EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
    }
}

// The command answers what needs only the bus itself and hands every run, and
// every line with --finder, to quorvel-program beside it: alone, it still
// answers, and says plainly that it cannot start Quorvel.
TEST_F(ControlEndToEnd, TheCommandAnswersItselfAndHandsEveryRunToTheProgramBesideIt) {
    const std::string alone = path("alone");
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(QUORVEL_BINARY, alone + "/quorvel");
    const std::string cannotStart = "quorvel: cannot start " + alone + "/quorvel-program: No such file or directory\n";
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    };
    const std::string built = QUORVEL_BINARY;
    const std::vector<Case> cases{
        {alone + "/quorvel", {"align", "window"}, 1, "quorvel: Quorvel is not running\n"},
        {alone + "/quorvel", {"align", "sideways"}, 2, "quorvel: cannot align sideways (see --help)\n"},
        {alone + "/quorvel", {"--terminal"}, 1, cannotStart},
        {alone + "/quorvel", {"--finder", "stand-in", "menu"}, 1, cannotStart},
        {built, {"--finder", "stand-in", "menu"}, 1, "quorvel: Quorvel is not running\n"},
        {built, {"--finder=nowhere", "menu"}, 2,
         "quorvel: unknown Finder \u201cnowhere\u201d for --finder (auto, stand-in, xfce, caja, nemo, dolphin or nautilus)\n"},
    };
    for (const Case& test : cases) {
        std::vector<std::string> command{test.program};
        command.insert(command.end(), test.arguments.begin(), test.arguments.end());
        const std::string out = path("command.out");
        std::filesystem::remove(out);
        const pid_t pid = spawn(command, out);
        ASSERT_NE(pid, 0);
        EXPECT_EQ(waitForExit(pid), test.status) << test.program << " " << test.arguments.front();
        EXPECT_EQ(readFile(out), test.out) << test.program << " " << test.arguments.front();
    }
    const Ran version = quorvel({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quorvel ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace quorvel::integration
