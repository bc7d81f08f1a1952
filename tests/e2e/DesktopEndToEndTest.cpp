// quorvel --desktop on a private desktop: its own X server (Xvfb), its own
// session bus, and a stand-in shell that hosts tray items and records
// notifications. The test reads and clicks the tray menu over D-Bus as a
// panel would, presses the global hot key with xdotool and quits.

#include "DesktopSession.h"

#include <algorithm>
#include <filesystem>

namespace quorvel::integration {
namespace {

class DesktopEndToEnd : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startShell();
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
    alignDesktopThroughSetup(*item);
    if (HasFatalFailure()) return;

    const auto notified = poll<std::string>([&]() -> std::optional<std::string> {
        const std::string text = readFile(path("notifications.txt"));
        if (text.empty()) return std::nullopt;
        return text;
    });
    ASSERT_TRUE(notified) << readFile(path(".local/state/quorvel/quorvel.log"));
    EXPECT_EQ(*notified, "Quorvel - Desktop\t\u2705 Aligned by Name\n");
    EXPECT_TRUE(std::filesystem::exists(path(".local/share/quorvel/Application Scripts")));
}

TEST_F(DesktopEndToEnd, InAWaylandSessionTheUserIsToldOnceThatTheHotKeyIsNotGlobal) {
    // XWayland: an X server, but keys typed into Wayland programs never reach it.
    ::setenv("WAYLAND_DISPLAY", "wayland-quorvel-test", 1);
    startProgram();
    ASSERT_TRUE(trayItem()) << readFile(path("quorvel.out"));
    const auto notified = poll<std::string>([&]() -> std::optional<std::string> {
        const std::string text = readFile(path("notifications.txt"));
        if (text.empty()) return std::nullopt;
        return text;
    });
    ASSERT_TRUE(notified) << readFile(path(".local/state/quorvel/quorvel.log"));
    EXPECT_EQ(notified->rfind("Global hot key unavailable\t", 0), 0u) << *notified;
    EXPECT_EQ(std::count(notified->begin(), notified->end(), '\n'), 1) << *notified;
    EXPECT_NE(readFile(path(".local/state/quorvel/quorvel.log")).find("Global hot key unavailable"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::integration
