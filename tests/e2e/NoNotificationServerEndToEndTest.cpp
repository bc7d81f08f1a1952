// quorvel --desktop in lxqt-panel, a real tray host, on a session bus where
// no notification server runs and none can be started: the notification
// still reaches the user, in a window of Quorvel's own near the tray, read
// back off the screen; the log says once why.

#include "DesktopSession.h"

#include <fstream>

namespace quorvel::integration {
namespace {

class NoNotificationServerEndToEnd : public DesktopSession {
protected:
    void SetUp() override {
        for (const char* tool : {"lxqt-panel", "tesseract", "convert", "import"}) {
            if (toolMissing(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
        }
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A session bus of our own that can start nothing: the system's
        // service files name notification servers (dunst, Plasma's) it would
        // otherwise start for the first notification.
        const std::string none = makeFolder("no-services");
        std::ofstream(path("bus.conf"))
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
            << "<servicedir>" << none << "</servicedir>"
            << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        ASSERT_NE(startHelper({"dbus-daemon", "--config-file=" + path("bus.conf"), "--nofork", "--print-address=1"},
                              "quiet-bus.out"),
                  0);
        const auto address = poll<std::string>([&]() -> std::optional<std::string> {
            const std::string text = readFile(path("quiet-bus.out"));
            const auto end = text.find('\n');
            if (end == std::string::npos) return std::nullopt;
            return text.substr(0, end);
        });
        ASSERT_TRUE(address) << readFile(path("quiet-bus.out"));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

        makeFile(".config/lxqt/panel.conf",
                 "panels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Top\npanelSize=32\n\n"
                 "[statusnotifier]\ntype=statusnotifier\n");
        ASSERT_NE(startHelper({"lxqt-panel"}, "panel.out"), 0);
        ASSERT_TRUE(poll<bool>([&]() -> std::optional<bool> {
            const Ran host = gdbus({"-d", "org.kde.StatusNotifierWatcher", "-o", "/StatusNotifierWatcher", "-m",
                                    "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                                    "IsStatusNotifierHostRegistered"});
            if (host.out.find("true") == std::string::npos) return std::nullopt;
            return true;
        })) << readFile(path("panel.out"));
    }

    // The words in the screen's top right quarter, where the notification shows, in reading order.
    std::string topRightText() {
        const std::string shot = path("shot.png");
        const std::string area = path("area.png");
        if (run({"import", "-window", "root", shot}).status != 0) return "";
        if (run({"convert", shot, "-crop", "640x400+640+0", "+repage", "-resize", "200%", area}).status != 0) return "";
        return run({"tesseract", area, "-"}).out;
    }
};

TEST_F(NoNotificationServerEndToEnd, TheUserSeesTheNotificationInQuorvelsOwnWindowAndTheLogSaysWhy) {
    startProgram();
    const auto item = trayItem();
    ASSERT_TRUE(item) << readFile(path("quorvel.out")) << readFile(path("panel.out"));
    alignDesktopThroughSetup(*item);
    if (HasFatalFailure()) return;

    const auto seen = poll<std::string>([&]() -> std::optional<std::string> {
        const std::string text = topRightText();
        if (text.find("Aligned by Name") == std::string::npos) return std::nullopt;
        return text;
    });
    const std::string log = readFile(path(".local/state/quorvel/quorvel.log"));
    ASSERT_TRUE(seen) << topRightText() << log;
    EXPECT_NE(seen->find("Quorvel - Desktop"), std::string::npos) << *seen;
    const std::string line = "No notification server is running (org.freedesktop.DBus.Error.ServiceUnknown";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

}  // namespace
}  // namespace quorvel::integration
