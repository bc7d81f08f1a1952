/*
 * Brings up a throwaway Wayland desktop for one test, drives windows in it, and takes it down
 * again. SetUp works as a chain: the bus address, sway's socket and the display name each go into
 * the environment before the programs that need them start. keep records every long-running
 * process in pids_, and TearDown walks that list backwards before it restores the environment. The
 * window helpers ask sway whether a window exists, but ask the file manager, by fileManagerPid_,
 * whether it is active.
 */
#include "WaylandSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "XfceSession.h"
#include "linux/LinuxBookmarks.h"
#include "linux/PlistDefaultsStore.h"

namespace quorvel::integration {

void WaylandSession::SetUp() {
    TempHome::SetUp();
    const FileManager manager = fileManager();
    for (const std::string& tool : {std::string("sway"), std::string("swaymsg"), std::string("grim"),
                                    std::string("wtype"), manager.program, std::string("dbus-daemon"),
                                    std::string("gdbus"), std::string("gio"), std::string("unshare"),
                                    std::string("tmux")}) {
        // GTEST_SKIP returns from SetUp here, before the environment is changed or a process
        // started; TearDown then finds pids_ empty.
        if (runProgram({"sh", "-c", "command -v " + tool}).status != 0) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    // Saved before the first change below, so that TearDown puts back the caller's values and not
    // the session's.
    saved_.save({"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                 "XDG_CURRENT_DESKTOP", "NO_AT_BRIDGE", "GDK_BACKEND", "WLR_BACKENDS", "WLR_RENDERER",
                 "WLR_LIBINPUT_NO_DEVICES", "ASAN_OPTIONS"});
    // Nothing here may lean on X11.
    ::unsetenv("DISPLAY");
    ::unsetenv("NO_AT_BRIDGE");
    ::setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    ::setenv("GDK_BACKEND", "wayland", 1);
#ifdef QUORVEL_SANITIZED
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    const std::string runtime = makeFolder(".runtime");
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    // The bus comes first because sway and the file manager find it through
    // DBUS_SESSION_BUS_ADDRESS, set once the address is known.
    keep(busCommand(), "bus");
    std::string address;
    ASSERT_TRUE(pollUntil([&] {
        const std::string text = readFile(path("bus.out"));
        // Without the newline the address may be only half written, so the poll goes on.
        if (text.find('\n') == std::string::npos) return false;
        address = text.substr(0, text.find('\n'));
        return true;
    })) << "the session bus did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    std::ofstream(path("sway.conf")) << swayConfig();
    ::setenv("WLR_BACKENDS", "headless", 1);
    ::setenv("WLR_RENDERER", "pixman", 1);
    ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    std::vector<std::string> sway{"sway", "-c", path("sway.conf")};
    // As root the command becomes "unshare --map-user=1000 sway -c ...".
    if (::geteuid() == 0) sway.insert(sway.begin(), {"unshare", "--map-user=1000"});
    keep(sway, "sway");
    // The rest of the IPC socket's name is not known beforehand, so the folder is searched by
    // prefix. Both sockets must exist: swaymsg needs the one, Wayland programs the other.
    ASSERT_TRUE(pollUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
            const std::string name = entry.path().filename();
            if (name.rfind("sway-ipc.", 0) == 0) swaySocket_ = entry.path();
        }
        return !swaySocket_.empty() && std::filesystem::exists(runtime + "/wayland-1");
    })) << readFile(path("sway.out"));
    ::setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    ::setenv("SWAYSOCK", swaySocket_.c_str(), 1);
    // A keyboard, so that a window with the focus is active; it types nothing (it waits a day first).
    keep({"wtype", "-s", "86400000", "-M", "shift"}, "wtype");

    // Accessibility on before the file manager starts, as Quorvel leaves it.
    ASSERT_EQ(runProgram({"gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus", "-m",
                          "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"})
                  .status,
              0);
    // isActive passes this pid to the accessibility helper, so it must be the process that owns
    // the windows. It is 0 if the start failed.
    fileManagerPid_ = static_cast<unsigned>(keep(manager.command, manager.program));
    ASSERT_TRUE(pollUntil(
        [&] {
            return runProgram({"gdbus", "call", "--session", "-d", "org.freedesktop.DBus", "-o",
                               "/org/freedesktop/DBus", "-m", "org.freedesktop.DBus.NameHasOwner", manager.busName})
                       .out.find("true") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << readFile(path(manager.program + ".out"));
}

// Leaves autoAlignOnFolderOpen unset. A failed ASSERT returns from this helper only; the calling
// test goes on.
void WaylandSession::seedPreferences() {
    const std::string scripts = makeFolder(".local/share/quorvel/Application Scripts");
    PlistDefaultsStore defaults(PlistDefaultsStore::defaultPath(), nullptr);
    auto bookmark = LinuxBookmarks().createBookmark(scripts, 0);
    ASSERT_TRUE(bookmark);
    defaults.setObject(DefaultsValue(*bookmark), "scriptsFolderBookmark");
    defaults.setObject(DefaultsValue(std::string("size")), "sortType");
}

// Newest first stops the file manager before the sway and the bus it depends on.
void WaylandSession::TearDown() {
    for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) stopProcess(*it);
    pids_.clear();
    saved_.restore();
    TempHome::TearDown();
}

// Output goes to "<name>.out" in the temporary home, which SetUp reads back as bus.out and
// sway.out, so names must differ. A failed start fails the test without ending it, and its 0 stays
// out of pids_.
pid_t WaylandSession::keep(const std::vector<std::string>& command, const std::string& name) {
    const pid_t pid = spawn(command, path(name + ".out"));
    EXPECT_NE(pid, 0) << name;
    if (pid != 0) pids_.push_back(pid);
    return pid;
}

// Drops the exit status: a failed call shows only as output without the expected text.
std::string WaylandSession::swaymsg(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"swaymsg", "-s", swaySocket_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command).out;
}

bool WaylandSession::openThunarWindow(const std::string& folder) {
    // "/tmp/x/Proj" gives "Proj - Thunar"; a trailing slash would leave the name empty.
    const std::string title = folder.substr(folder.find_last_of('/') + 1) + " - Thunar";
    const Finished opened =
        runProgram({"gdbus", "call", "--session", "-d", "org.xfce.FileManager", "-o", "/org/xfce/FileManager", "-m",
                    "org.xfce.FileManager.DisplayFolder", "file://" + folder, "", ""});
    if (opened.status != 0) return false;
    // The quotes make the whole title match, so "MyProj - Thunar" does not pass for "Proj -
    // Thunar". A window already open under that title does.
    return pollUntil([&] { return swaymsg({"-t", "get_tree"}).find("\"" + title + "\"") != std::string::npos; });
}

bool WaylandSession::focus(const std::string& title) {
    // The title becomes part of a regular expression, so its special characters keep their meaning
    // there. The reply is ignored, as isActive decides.
    swaymsg({"[title=\"^" + title + "$\"]", "focus"});
    return isActive(title);
}

bool WaylandSession::isActive(const std::string& title) {
    // The file manager's own word, read the way Quorvel reads it: the window so titled is the active one.
    return pollUntil([&] {
        std::istringstream lines(runProgram({QUORVEL_ATSPI_BINARY, "windows", std::to_string(fileManagerPid_)}).out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
            // A line counts with at least seven tab-separated fields, "1" in the second and the
            // title in the last.
            if (fields.size() >= 7 && fields[1] == "1" && fields.back() == title) return true;
        }
        return false;
    });
}

// Nothing comes back both when the screenshot fails and when the OCR tools are missing, so a
// caller cannot tell the two apart.
std::optional<std::string> WaylandSession::textOnScreen(const std::string& file) {
    if (runProgram({"grim", file}).status != 0) return std::nullopt;
    if (runProgram({"sh", "-c", "command -v tesseract && command -v convert"}).status != 0) return std::nullopt;
    const std::string larger = file + ".large.png";
    if (runProgram({"convert", file, "-resize", "200%", larger}).status != 0) return std::nullopt;
    const Finished read = runProgram({"tesseract", larger, "-"});
    if (read.status != 0) return std::nullopt;
    return read.out;
}

}  // namespace quorvel::integration
