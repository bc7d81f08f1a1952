/*
 * Runs a private X11 desktop for a test and gives it tools to look at windows, folders and the
 * screen. startSession lays the common ground in a fixed order: bus, display, window manager.
 * XfceSession::SetUp then adds Thunar and xfdesktop and waits until both answer. Processes go
 * through keep into pids_, and the old environment into saved_, so that TearDown can undo both.
 * Most helpers run a command line tool and read its text, and pollUntil turns such a probe into a
 * wait.
 */
#include "XfceSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "Processes.h"
#include "linux/LinuxBookmarks.h"
#include "linux/PlistDefaultsStore.h"

namespace quorvel::integration {

pid_t startProgram(const std::vector<std::string>& command, const std::string& outputPath) {
    return spawn(command, outputPath);
}

Finished runProgram(const std::vector<std::string>& command) {
    const Ran ran = run(command);
    return {ran.status, ran.out};
}

void stopProgram(pid_t pid) { stopProcess(pid); }

// Takes the first line that is not one of the helper's own messages: "quorvel-finder: x", "yes",
// "no" gives "yes". An empty line counts as an answer too.
std::string scriptAnswer(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("quorvel-finder: ", 0) != 0) return line;
    }
    return "";
}

// Probes at least once, even with a limit of zero. The limit is checked only between probes, so a
// slow probe can overrun it.
bool pollUntil(const std::function<bool()>& probe, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (probe()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One last look, for a condition that came true during the final sleep.
    return probe();
}

// A skip or a failed ASSERT in here returns from this function only, so the calling SetUp must
// check for both before it goes on.
void PrivateSession::startSession(const std::string& currentDesktop, const std::vector<std::string>& programs) {
    TempHome::SetUp();
    std::vector<std::string> tools{"Xvfb", "dbus-daemon", "openbox", "xdotool", "gdbus", "gio", "import", "compare"};
    tools.insert(tools.end(), programs.begin(), programs.end());
    for (const std::string& tool : tools) {
        if (runProgram({"sh", "-c", "command -v " + tool}).status != 0) GTEST_SKIP() << tool << " is not installed";
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                              "XDG_CURRENT_DESKTOP", "NO_AT_BRIDGE", "QT_QPA_PLATFORM", "ASAN_OPTIONS"}) {
        const char* old = std::getenv(name);
        // An unset variable is stored as nullopt, not as "", so that TearDown can unset it again.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("XDG_CURRENT_DESKTOP", currentDesktop.c_str(), 1);
    // The file managers show their windows on the accessibility bus, which the bus starts for them.
    ::unsetenv("NO_AT_BRIDGE");
#ifdef QUORVEL_SANITIZED
    // GLib, Qt and Xlib keep caches for the life of a process, which the leak
    // checker reports; our own code is checked by the unit tests.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    ::setenv("XDG_RUNTIME_DIR", makeFolder(".runtime").c_str(), 1);
    ::chmod(path(".runtime").c_str(), 0700);
    makeFolder("Desktop");
    // The order matters: programs started later find the bus and the display through the variables
    // these two set.
    startBus();
    startDisplay();
    // A failed ASSERT inside startBus or startDisplay does not stop this function by itself;
    // openbox would start without a display.
    if (HasFatalFailure()) return;
    keep({"openbox"}, "openbox");
    // A window manager sets this property on the root window once it runs, and only then does
    // xprop print a window id.
    ASSERT_TRUE(pollUntil([] {
        return runProgram({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
    })) << "openbox did not start";
}

// Asks the bus itself and not the program, so the question does not start a service. A failed call
// prints no "true" and reads as not owned.
bool PrivateSession::busNameOwned(const std::string& name) {
    return gdbus({"-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m", "org.freedesktop.DBus.NameHasOwner",
                  name})
               .out.find("true") != std::string::npos;
}

// The align setting is written even when false, so the test does not depend on Quorvel's default.
// Call it before Quorvel starts.
void PrivateSession::seedPreferences(bool alignOpenedFolders) {
    const std::string scripts = makeFolder(".local/share/quorvel/Application Scripts");
    PlistDefaultsStore defaults(PlistDefaultsStore::defaultPath(), nullptr);
    auto bookmark = LinuxBookmarks().createBookmark(scripts, 0);
    ASSERT_TRUE(bookmark);
    defaults.setObject(DefaultsValue(*bookmark), "scriptsFolderBookmark");
    defaults.setBool(alignOpenedFolders, "autoAlignOnFolderOpen");
    defaults.setObject(DefaultsValue(std::string("size")), "sortType");
}

void PrivateSession::startQuorvelFinding(const std::string& logLine) {
    // With "auto" Quorvel must find out the desktop itself; the awaited log line tells which one
    // it chose.
    keep({QUORVEL_BINARY, "--desktop", "--finder", "auto"}, "quorvel");
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find(logLine) != std::string::npos; }))
        << readFile(path("quorvel.out"));
}

void XfceSession::SetUp() {
    startSession("XFCE", {"thunar", "xfdesktop", "xfconf-query"});
    // Without this check the rest would run in a session that was skipped or is only half up.
    if (IsSkipped() || HasFatalFailure()) return;
    // The user's Thunar preference, as a first run leaves it.
    ASSERT_EQ(runProgram({"xfconf-query", "-c", "thunar", "-p", "/misc-full-path-in-window-title", "-n", "-t", "bool",
                          "-s", "false"})
                  .status,
              0);
    // Starts after the preference is set: openThunarWindow looks for "Name - Thunar", which a
    // title with the full path would not match.
    keep({"thunar", "--daemon"}, "thunar");
    keep({"xfdesktop", "--disable-wm-check"}, "xfdesktop");
    // Owning the names shows that both programs answer on the bus; the icon file shows that
    // xfdesktop has laid out the desktop, and tests read it straight away.
    ASSERT_TRUE(pollUntil([&] {
        return busNameOwned("org.xfce.FileManager") && busNameOwned("org.xfce.xfdesktop") &&
               std::filesystem::exists(iconFile());
    })) << readFile(path("thunar.out")) << readFile(path("xfdesktop.out"));
}

void PrivateSession::TearDown() {
    // Newest first, so the programs end before the display and the bus they use.
    for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) stopProgram(*it);
    pids_.clear();
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    TempHome::TearDown();
}

// The name decides the output file, "<name>.out", which startBus, startDisplay and the failure
// messages read. A failed start is reported but does not end the test, and its 0 is not stored.
pid_t PrivateSession::keep(const std::vector<std::string>& command, const std::string& name) {
    const pid_t pid = startProgram(command, path(name + ".out"));
    EXPECT_NE(pid, 0) << name;
    if (pid != 0) pids_.push_back(pid);
    return pid;
}

void PrivateSession::startBus() {
    const std::string output = path("bus.out");
    keep({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, "bus");
    std::string address;
    ASSERT_TRUE(pollUntil([&] {
        const std::string text = readFile(output);
        const auto end = text.find('\n');
        // Only a finished line is taken, as the address may still be in the middle of being
        // written.
        if (end == std::string::npos) return false;
        address = text.substr(0, end);
        return true;
    })) << "the session bus did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void PrivateSession::startDisplay() {
    const std::string output = path("xvfb.out");
    // "-displayfd 1" lets Xvfb pick a free display and print its number on its output, so sessions
    // running side by side do not collide.
    keep({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "xvfb");
    std::string display;
    ASSERT_TRUE(pollUntil([&] {
        std::smatch match;
        const std::string text = readFile(output);
        // Wants a whole line of digits, ended by its newline: "12" on a line of its own becomes
        // ":12", while other messages in the same file are passed over.
        if (!std::regex_search(text, match, std::regex(R"((^|\n)(\d+)\n)"))) return false;
        display = ":" + match[2].str();
        return true;
    })) << "Xvfb did not start: " << readFile(output);
    ::setenv("DISPLAY", display.c_str(), 1);
}

// The list is taken by value, so putting the fixed words in front leaves the caller's copy alone.
Finished PrivateSession::gdbus(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"gdbus", "call", "--session"});
    return runProgram(arguments);
}

std::optional<std::string> XfceSession::openThunarWindow(const std::string& folder) {
    const std::string title = folder.substr(folder.find_last_of('/') + 1) + " - Thunar";
    // Listed before the call, so that a window already open under the same title is not mistaken
    // for the new one.
    const std::string before = visibleWindows(title);
    // Thunar is told which display to use, so DISPLAY must be set, as startDisplay does. The path
    // goes into the address unescaped, so folder names should be plain.
    const Finished opened = gdbus({"-d", "org.xfce.FileManager", "-o", "/org/xfce/FileManager", "-m",
                                   "org.xfce.FileManager.DisplayFolder", "file://" + folder, std::getenv("DISPLAY"), ""});
    if (opened.status != 0) return std::nullopt;
    return newWindow(title, before);
}

// Only the window ids, a line each: xdotool also prints the X errors it meets
// while searching (a window that closed meanwhile), which are no windows.
std::string PrivateSession::visibleWindows(const std::string& title) {
    // The anchors make the whole title match, but special characters in it still act as a regular
    // expression.
    std::istringstream lines(runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).out);
    std::string ids;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) ids += line + "\n";
    }
    return ids;
}

// Returns the first listed id that is not in the earlier list, or nothing if none appears within
// pollUntil's default limit.
std::optional<std::string> PrivateSession::newWindow(const std::string& title, const std::string& before) {
    std::string window;
    const bool shown = pollUntil([&] {
        std::istringstream ids(visibleWindows(title));
        for (std::string id; std::getline(ids, id);) {
            if (!id.empty() && before.find(id + "\n") == std::string::npos) {
                window = id;
                return true;
            }
        }
        return false;
    });
    if (!shown) return std::nullopt;
    return window;
}

// Only the newline xdotool adds is removed; with no output the title is empty.
std::string PrivateSession::activeWindowTitle() {
    std::string title = runProgram({"xdotool", "getactivewindow", "getwindowname"}).out;
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

// The value runs to the end of its line. An absent key and a failed gio both give "", so "" alone
// does not prove that the file exists.
std::string PrivateSession::metadata(const std::string& file, const std::string& key) {
    const std::string out = runProgram({"gio", "info", "-a", key, file}).out;
    std::smatch match;
    if (!std::regex_search(out, match, std::regex(key + ": (.*)"))) return "";
    return match[1].str();
}

// Reports failure as false instead of failing the test, so it can be used inside a poll.
bool PrivateSession::screenshot(const std::string& file, const std::string& window) {
    return runProgram({"import", "-window", window, file}).status == 0;
}

// Missing OCR gives nullopt, which lets a test leave out its text checks instead of failing.
std::optional<std::string> PrivateSession::textOnScreen(const std::string& file) {
    if (runProgram({"sh", "-c", "command -v tesseract"}).status != 0) return std::nullopt;
    const std::string larger = file + ".large.png";
    if (runProgram({"convert", file, "-resize", "200%", larger}).status != 0) return std::nullopt;
    const Finished read = runProgram({"tesseract", larger, "-"});
    if (read.status != 0) return std::nullopt;
    return read.out;
}

// Gives 0 for equal images and -1 when the output does not start with a number, as after an error.
// A test that waits for more than 0 therefore keeps waiting in both cases.
long PrivateSession::differingPixels(const std::string& a, const std::string& b) {
    // compare prints the count on its error output and exits 1 when the images differ.
    const Finished compared = runProgram({"compare", "-metric", "AE", a, b, "null:"});
    try {
        return std::stol(compared.out);
    } catch (...) {
        return -1;
    }
}

}  // namespace quorvel::integration
