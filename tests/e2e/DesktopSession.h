// A private desktop for end-to-end tests of quorvel --desktop: its own X
// server (Xvfb) and session bus in a temporary home, helpers to run programs
// and poll for results, and the tray menu read and clicked over D-Bus.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "TempHome.h"

namespace quorvel::integration {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool toolMissing(const std::string& check) { return run({"sh", "-c", check}).status != 0; }

// Polls (up to 10 s, every 50 ms) until the probe answers a value.
template <typename T>
std::optional<T> poll(const std::function<std::optional<T>()>& probe) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto value = probe()) return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return probe();
}

struct MenuEntry {
    std::string id;
    std::string properties;
};

// The items of a GetLayout answer (as gdbus prints it) whose label is the text.
inline std::optional<MenuEntry> entryLabelled(const std::string& layout, const std::string& label) {
    const std::regex item(R"(\((\d+), \{([^{}]*)\})");
    for (auto it = std::sregex_iterator(layout.begin(), layout.end(), item); it != std::sregex_iterator(); ++it) {
        const std::string properties = (*it)[2];
        if (properties.find("'label': <'" + label + "'>") != std::string::npos) return MenuEntry{(*it)[1], properties};
    }
    return std::nullopt;
}

class DesktopSession : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* tool : {"Xvfb", "dbus-daemon", "xdotool", "gdbus"}) {
            if (toolMissing(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
        }
        if (toolMissing("/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib, gi.repository.GLib' 2>/dev/null")) {
            GTEST_SKIP() << "/usr/bin/python3 lacks dbus-python or PyGObject";
        }
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                                  "QT_QPA_PLATFORM", "ASAN_OPTIONS"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("XDG_RUNTIME_DIR", makeFolder(".runtime").c_str(), 1);
        ::chmod(path(".runtime").c_str(), 0700);
        startBus();
        startDisplay();
    }

    void TearDown() override {
        // Newest first: the program, then the shell or panel, the display and the bus.
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) stop(*it);
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        TempHome::TearDown();
    }

    // Ends a process we started: politely, then for good after 5 s.
    static void stop(pid_t pid) { stopProcess(pid); }

    void startBus() {
        // --nofork keeps the daemon our child, so that we can wait for it.
        const std::string output = path("bus.out");
        const pid_t pid = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, output);
        ASSERT_NE(pid, 0);
        pids_.push_back(pid);
        const auto address = poll<std::string>([&]() -> std::optional<std::string> {
            const std::string text = readFile(output);
            const auto end = text.find('\n');
            if (end == std::string::npos) return std::nullopt;
            return text.substr(0, end);
        });
        ASSERT_TRUE(address) << "the session bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    }

    void startDisplay() {
        // Xvfb chooses a free display number and writes it to its output.
        // Tests running side by side race for numbers; Xvfb tries the next.
        const std::string output = path("xvfb.out");
        const pid_t pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, output);
        ASSERT_NE(pid, 0);
        pids_.push_back(pid);
        const auto display = poll<std::string>([&]() -> std::optional<std::string> {
            std::smatch match;
            const std::string text = readFile(output);
            // A line of its own: complaints about displays in use may come first.
            if (!std::regex_search(text, match, std::regex(R"((^|\n)(\d+)\n)"))) return std::nullopt;
            return ":" + match[2].str();
        });
        ASSERT_TRUE(display) << "Xvfb did not start: " << readFile(output);
        ::setenv("DISPLAY", display->c_str(), 1);
    }

    // Starts a helper that lives as long as the test.
    pid_t startHelper(const std::vector<std::string>& command, const std::string& output) {
        const pid_t pid = spawn(command, path(output));
        if (pid != 0) pids_.push_back(pid);
        return pid;
    }

    void startProgram() {
#ifdef QUORVEL_SANITIZED
        // Qt, fontconfig and Xlib keep caches for the life of the process,
        // which the leak checker reports; our own code is checked elsewhere.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
        program_ = spawn({QUORVEL_BINARY, "--desktop"}, path("quorvel.out"));
        ASSERT_NE(program_, 0);
        pids_.push_back(program_);
    }

    Ran gdbus(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"gdbus", "call", "--session"});
        return run(arguments);
    }

    // The unique bus name of the tray item, once it has registered.
    std::optional<std::string> trayItem() {
        return poll<std::string>([&]() -> std::optional<std::string> {
            const Ran items = gdbus({"-d", "org.kde.StatusNotifierWatcher", "-o", "/StatusNotifierWatcher", "-m",
                                     "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                                     "RegisteredStatusNotifierItems"});
            std::smatch match;
            if (!std::regex_search(items.out, match, std::regex(R"('(:[0-9.]+)(/[^']*)?')"))) return std::nullopt;
            return match[1].str();
        });
    }

    // Opens the menu as a panel does and answers its layout.
    std::string openMenu(const std::string& item) {
        gdbus({"-d", item, "-o", "/MenuBar", "-m", "com.canonical.dbusmenu.AboutToShow", "0"});
        return gdbus({"-d", item, "-o", "/MenuBar", "-m", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []"})
            .out;
    }

    void click(const std::string& item, const std::string& id) {
        const Ran clicked = gdbus({"-d", item, "-o", "/MenuBar", "-m", "com.canonical.dbusmenu.Event", "--", id,
                                   "clicked", "<int32 0>", "0"});
        ASSERT_EQ(clicked.status, 0) << clicked.out;
    }

    // Chooses Align Desktop in the tray menu of a first run: the setup alert
    // (its default button is Continue), then the folder dialog, which opens
    // with the scripts folder chosen; Return takes each.
    void alignDesktopThroughSetup(const std::string& item) {
        const auto alignDesktop = entryLabelled(openMenu(item), "\U0001F5A5 Align Desktop");
        ASSERT_TRUE(alignDesktop);
        click(item, alignDesktop->id);
        ASSERT_TRUE(focusedWindowShows("Allow Quorvel to Drive Finder")) << readFile(path("quorvel.out"));
        ASSERT_EQ(run({"xdotool", "key", "Return"}).status, 0);
        ASSERT_TRUE(focusedWindowShows("Application Scripts")) << readFile(path("quorvel.out"));
        ASSERT_EQ(run({"xdotool", "key", "Return"}).status, 0);
    }

    // Waits until the window with the keyboard focus has a title holding the text.
    bool focusedWindowShows(const std::string& text) {
        return poll<bool>([&]() -> std::optional<bool> {
                   if (run({"xdotool", "getwindowfocus", "getwindowname"}).out.find(text) == std::string::npos) {
                       return std::nullopt;
                   }
                   return true;
               })
            .has_value();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::vector<pid_t> pids_;
    pid_t program_ = 0;
};

}  // namespace quorvel::integration
