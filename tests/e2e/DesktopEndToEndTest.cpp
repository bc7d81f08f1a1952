// quorvel --desktop on a private desktop: its own X server (Xvfb), its own
// session bus, and a stand-in shell that hosts tray items and records
// notifications. The test reads and clicks the tray menu over D-Bus as a
// panel would, presses the global hot key with xdotool and quits.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "Processes.h"
#include "TempHome.h"

namespace quorvel::integration {
namespace {

bool toolMissing(const std::string& check) { return run({"sh", "-c", check}).status != 0; }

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
std::optional<MenuEntry> entryLabelled(const std::string& layout, const std::string& label) {
    const std::regex item(R"(\((\d+), \{([^{}]*)\})");
    for (auto it = std::sregex_iterator(layout.begin(), layout.end(), item); it != std::sregex_iterator(); ++it) {
        const std::string properties = (*it)[2];
        if (properties.find("'label': <'" + label + "'>") != std::string::npos) return MenuEntry{(*it)[1], properties};
    }
    return std::nullopt;
}

class DesktopEndToEnd : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* tool : {"Xvfb", "dbus-daemon", "xdotool", "gdbus"}) {
            if (toolMissing(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
        }
        if (toolMissing("/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib, gi.repository.GLib' 2>/dev/null")) {
            GTEST_SKIP() << "/usr/bin/python3 lacks dbus-python or PyGObject";
        }
        environment_.save({"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                           "QT_QPA_PLATFORM", "ASAN_OPTIONS"});
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("XDG_RUNTIME_DIR", makeFolder(".runtime").c_str(), 1);
        ::chmod(path(".runtime").c_str(), 0700);
        startBus();
        startDisplay();
        startShell();
    }

    void TearDown() override {
        // Newest first: the program, then the shell, the display and the bus.
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) stop(*it);
        environment_.restore();
        TempHome::TearDown();
    }

    // Ends a process we started: politely, then for good after 5 s.
    static void stop(pid_t pid) {
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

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

    void startShell() {
        // The tray's watcher must be on the bus before the program starts.
        const std::string ready = path("shell.ready");
        const pid_t pid = spawn({"/usr/bin/python3", QUORVEL_SOURCE_DIR "/tests/e2e/fake_desktop_shell.py",
                                 path("notifications.txt"), ready},
                                path("shell.out"));
        ASSERT_NE(pid, 0);
        pids_.push_back(pid);
        ASSERT_TRUE(poll<bool>([&]() -> std::optional<bool> {
            if (!std::filesystem::exists(ready)) return std::nullopt;
            return true;
        })) << readFile(path("shell.out"));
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
            if (!std::regex_search(items.out, match, std::regex(R"('(:[0-9.]+)')"))) return std::nullopt;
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

    SavedEnvironment environment_;
    std::vector<pid_t> pids_;
    pid_t program_ = 0;
};

TEST_F(DesktopEndToEnd, TrayMenuTogglesASettingTheHotKeyAlignsAndQuitEndsTheProgram) {
    startProgram();
    const auto item = trayItem();
    ASSERT_TRUE(item) << "no tray item registered; the program said:\n" << readFile(path("quorvel.out"));

    // The menu is built when it opens: the core's titles, a check mark for a setting that is on.
    std::string layout = openMenu(*item);
    for (const char* label : {"\u26A1\uFE0F Align Active Window", "\U0001F5A5 Align Desktop", "Quit Quorvel"}) {
        EXPECT_TRUE(entryLabelled(layout, label)) << label << " missing from\n" << layout;
    }
    const auto notifications = entryLabelled(layout, "\U0001F514 Show Notifications");
    ASSERT_TRUE(notifications) << layout;
    const bool wasOn = notifications->properties.find("'toggle-state': <1>") != std::string::npos;

    // Choosing it flips the setting; the next opening shows the new state.
    click(*item, notifications->id);
    const auto flipped = poll<bool>([&]() -> std::optional<bool> {
        const auto entry = entryLabelled(openMenu(*item), "\U0001F514 Show Notifications");
        if (!entry) return std::nullopt;
        const bool on = entry->properties.find("'toggle-state': <1>") != std::string::npos;
        if (on == wasOn) return std::nullopt;
        return on;
    });
    EXPECT_TRUE(flipped) << "the check mark of Show Notifications never changed";

    // The global hot key (Option-Command-G) reaches the program through the X server.
    ASSERT_EQ(run({"xdotool", "key", "alt+super+g"}).status, 0);
    const std::string logPath = path(".local/state/quorvel/quorvel.log");
    const auto pressed = poll<bool>([&]() -> std::optional<bool> {
        if (readFile(logPath).find("Global hotkey \u2325\u2318G pressed - aligning active window") == std::string::npos) {
            return std::nullopt;
        }
        return true;
    });
    EXPECT_TRUE(pressed) << readFile(logPath);

    // Quit from the menu ends the program by itself, successfully.
    const auto quit = entryLabelled(openMenu(*item), "Quit Quorvel");
    ASSERT_TRUE(quit);
    click(*item, quit->id);
    const auto status = poll<int>([&]() -> std::optional<int> {
        int raw = 0;
        if (::waitpid(program_, &raw, WNOHANG) != program_) return std::nullopt;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    });
    ASSERT_TRUE(status) << "the program did not end after Quit";
    std::erase(pids_, program_);
    EXPECT_EQ(*status, 0) << readFile(path("quorvel.out"));
    const std::string output = readFile(path("quorvel.out"));
    for (const char* report : {"Sanitizer", "runtime error"}) EXPECT_EQ(output.find(report), std::string::npos) << output;
}

TEST_F(DesktopEndToEnd, AligningTheDesktopWalksTheSetupDialogueInWindowsAndSendsANotification) {
    for (const char* name : {"b.txt", "a.txt"}) makeFile(std::string("Desktop/") + name, name);
    startProgram();
    const auto item = trayItem();
    ASSERT_TRUE(item) << readFile(path("quorvel.out"));
    const auto alignDesktop = entryLabelled(openMenu(*item), "\U0001F5A5 Align Desktop");
    ASSERT_TRUE(alignDesktop);
    click(*item, alignDesktop->id);

    // No scripts folder yet: an alert whose default button is Continue, then
    // the folder dialog, which opens on the scripts folder; Return takes it.
    ASSERT_TRUE(focusedWindowShows("Allow Quorvel to Drive Finder")) << readFile(path("quorvel.out"));
    ASSERT_EQ(run({"xdotool", "key", "Return"}).status, 0);
    ASSERT_TRUE(focusedWindowShows("Application Scripts")) << readFile(path("quorvel.out"));
    ASSERT_EQ(run({"xdotool", "key", "Return"}).status, 0);

    const auto notified = poll<std::string>([&]() -> std::optional<std::string> {
        const std::string text = readFile(path("notifications.txt"));
        if (text.empty()) return std::nullopt;
        return text;
    });
    ASSERT_TRUE(notified) << readFile(path(".local/state/quorvel/quorvel.log"));
    EXPECT_EQ(*notified, "Quorvel - Desktop\t\u2705 Aligned by Name\n");
    EXPECT_TRUE(std::filesystem::exists(path(".local/share/quorvel/Application Scripts")));
}

}  // namespace
}  // namespace quorvel::integration
