// quorvel --desktop in a Wayland session with no X11 at all, on Qt's own
// Wayland platform: its tray icon in swaybar (StatusNotifierItem) with its
// whole menu over D-Bus, and, with no notification server to be had, the
// notification in the log rather than in a window that would take the focus
// from the user's Thunar window.
#include <filesystem>
#include <fstream>

#include "WaylandSession.h"
#include "XfceSession.h"

namespace quorvel::integration {
namespace {

class WaylandDesktopEndToEnd : public WaylandSession {
protected:
    // A bus that can start everything the system offers but a notification
    // server: the service files that name one (dunst, Plasma's) are left out.
    std::vector<std::string> busCommand() override {
        const std::string services = makeFolder("services");
        for (const auto& entry : std::filesystem::directory_iterator("/usr/share/dbus-1/services")) {
            if (readFile(entry.path()).find("Name=org.freedesktop.Notifications") != std::string::npos) continue;
            std::filesystem::create_symlink(entry.path(), services + "/" + entry.path().filename().string());
        }
        std::ofstream(path("bus.conf"))
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
            << "<servicedir>" << services << "</servicedir>"
            << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        return {"dbus-daemon", "--config-file=" + path("bus.conf"), "--nofork", "--print-address=1"};
    }
    // swaybar is the tray host.
    std::string swayConfig() const override {
        return WaylandSession::swayConfig() + "bar {\n  position top\n  tray_output *\n}\n";
    }

    std::string gdbusCall(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"gdbus", "call", "--session"});
        return runProgram(arguments).out;
    }
};

TEST_F(WaylandDesktopEndToEnd, TheTrayAndItsMenuWorkAndANotificationNoServerTakesNeverTakesTheFocus) {
    if (runProgram({"sh", "-c", "command -v swaybar"}).status != 0) GTEST_SKIP() << "swaybar is not installed";
    ASSERT_TRUE(openThunarWindow(makeFolder("Proj"))) << readFile(path("thunar.out"));
    ASSERT_TRUE(focus("Proj - Thunar"));

    // The program as a user starts it: it chooses the desktop front end and its platform itself.
    keep({QUORVEL_BINARY}, "quorvel");
    const std::string log = path(".local/state/quorvel/quorvel.log");
    ASSERT_TRUE(pollUntil([&] { return readFile(log).find("Notification: Global hot key unavailable") != std::string::npos; }))
        << readFile(log) << readFile(path("quorvel.out"));
    const std::string said = readFile(log);
    EXPECT_NE(said.find("Global hot key unavailable: this is a Wayland session (Qt platform wayland)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("notifications show in this log, since on this display Quorvel can't show a window that "
                        "does not take the focus"),
              std::string::npos)
        << said;

    std::string item;
    ASSERT_TRUE(pollUntil([&] {
        const std::string items =
            gdbusCall({"-d", "org.kde.StatusNotifierWatcher", "-o", "/StatusNotifierWatcher", "-m",
                       "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                       "RegisteredStatusNotifierItems"});
        const auto start = items.find("':");
        if (start == std::string::npos) return false;
        item = items.substr(start + 1, items.find_first_of("/'", start + 1) - start - 1);
        return true;
    })) << readFile(path("sway.out"));
    gdbusCall({"-d", item, "-o", "/MenuBar", "-m", "com.canonical.dbusmenu.AboutToShow", "0"});
    const std::string layout =
        gdbusCall({"-d", item, "-o", "/MenuBar", "-m", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []"});
    EXPECT_NE(layout.find("'\U0001F5A5 Align Desktop'"), std::string::npos) << layout;

    // No window of Quorvel's came up, and the user's window kept the focus.
    EXPECT_EQ(swaymsg({"-t", "get_tree"}).find("\"app_id\": \"quorvel\""), std::string::npos);
    EXPECT_TRUE(isActive("Proj - Thunar"));
}

}  // namespace
}  // namespace quorvel::integration
