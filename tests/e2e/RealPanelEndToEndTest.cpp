// quorvel --desktop in lxqt-panel, a real tray host, with dunst as the
// notification server. The panel asks for the menu as it does for a user's
// right click (AboutToShow, GetLayout for the ids it already knows, then
// "opened"), which a stand-in shell cannot imitate in full.

#include "DesktopSession.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace quorvel::integration {
namespace {

class LxqtPanelEndToEnd : public DesktopSession {
protected:
    void SetUp() override {
        for (const char* tool : {"lxqt-panel", "dunst", "dunstctl"}) {
            if (toolMissing(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
        }
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A panel holding the tray alone; LXQt's own configuration is not in the XDG folders.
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
        ASSERT_NE(startHelper({"dunst"}, "dunst.out"), 0);
    }

    // How many windows are mapped: an open menu is one more.
    static int visibleWindows() {
        const std::string ids = run({"xdotool", "search", "--onlyvisible", "--name", ".*"}).out;
        return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
    }

    // How many pixels of the panel's strip (the top 32 rows) differ from its
    // commonest colour, as a screenshot shows them.
    int panelMarks() {
        const std::string shot = path("shot.png");
        const std::string strip = path("strip.ppm");
        if (run({"import", "-window", "root", shot}).status != 0) return -1;
        if (run({"convert", shot, "-crop", "1280x32+0+0", "+repage", "-depth", "8", strip}).status != 0) return -1;
        const std::string ppm = readFile(strip);
        // "P6\n<width> <height>\n255\n" and then the pixels.
        std::size_t at = 0;
        for (int line = 0; line < 3 && at != std::string::npos; ++line) at = ppm.find('\n', at) + 1;
        if (at == 0 || at >= ppm.size()) return -1;
        std::map<std::string, int> colours;
        for (std::size_t i = at; i + 3 <= ppm.size(); i += 3) ++colours[ppm.substr(i, 3)];
        int commonest = 0, total = 0;
        for (const auto& [colour, count] : colours) {
            commonest = std::max(commonest, count);
            total += count;
        }
        return total - commonest;
    }

    bool windowsBecome(int count) {
        return poll<bool>([&]() -> std::optional<bool> {
                   if (visibleWindows() != count) return std::nullopt;
                   return true;
               })
            .has_value();
    }
};

TEST_F(LxqtPanelEndToEnd, TheRightClickMenuShowsEveryTimeAndNotificationsArriveWithTheAppsIcon) {
    startProgram();
    ASSERT_TRUE(trayItem()) << readFile(path("quorvel.out")) << readFile(path("panel.out"))
                            << readFile(path(".local/state/quorvel/quorvel.log"));
    ASSERT_TRUE(poll<bool>([&]() -> std::optional<bool> {
        if (readFile(path("panel.out")).find("StatusNotifierProxy") == std::string::npos) return std::nullopt;
        return true;
    }));
    const int before = visibleWindows();

    // The icon is a template image: it shows on this panel, which is black.
    const auto marks = poll<int>([&]() -> std::optional<int> {
        const int seen = panelMarks();
        if (seen < 20) return std::nullopt;
        return seen;
    });
    EXPECT_TRUE(marks) << "the icon cannot be seen on the panel";

    // The panel's only button is the item, at its left end. Each opening
    // rebuilds the menu from the model; the panel must keep finding it.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_EQ(run({"xdotool", "mousemove", "16", "16", "click", "3"}).status, 0);
        ASSERT_TRUE(windowsBecome(before + 1)) << "no menu showed\n" << readFile(path("panel.out"));
        ASSERT_EQ(run({"xdotool", "key", "Escape"}).status, 0);
        ASSERT_TRUE(windowsBecome(before)) << "the menu did not close";
    }

    // A notification reaches dunst with the program's name and icon.
    const auto item = trayItem();
    alignDesktopThroughSetup(*item);
    if (HasFatalFailure()) return;
    const auto history = poll<std::string>([&]() -> std::optional<std::string> {
        // The history holds what is no longer on screen.
        run({"dunstctl", "close-all"});
        const std::string text = run({"dunstctl", "history"}).out;
        if (text.find("Aligned by Name") == std::string::npos) return std::nullopt;
        return text;
    });
    ASSERT_TRUE(history) << readFile(path(".local/state/quorvel/quorvel.log")) << run({"dunstctl", "history"}).out;
    EXPECT_NE(history->find("\"Quorvel\""), std::string::npos) << *history;
    EXPECT_NE(history->find("MenuBarIcon.png"), std::string::npos) << *history;
}

}  // namespace
}  // namespace quorvel::integration
