// The front application in a Wayland session whose compositor tells nothing
// of its windows (sway with its IPC socket hidden, so no X11 and no
// compositor to ask): Quorvel knows a native Wayland Thunar is in front from
// the accessibility bus alone, and its folder-open monitor aligns a folder
// opened meanwhile.
#include "WaylandSession.h"
#include "XfceSession.h"
#include "linux/LinuxBookmarks.h"
#include "linux/PlistDefaultsStore.h"

namespace quorvel::integration {
namespace {

class WaylandFrontApplication : public WaylandSession {
protected:
    void TearDown() override {
        if (!IsSkipped()) {
            runProgram({QUORVEL_BINARY, "quit"});
            runProgram({"tmux", "-S", path(".tmux"), "kill-server"});
        }
        WaylandSession::TearDown();
    }

    std::string log() const { return path(".local/state/quorvel/quorvel.log"); }

    std::string sortColumn(const std::string& folder) {
        const std::string out = runProgram({"gio", "info", "-a", "metadata::thunar-sort-column", folder}).out;
        const auto at = out.find("metadata::thunar-sort-column: ");
        return at == std::string::npos ? "" : out.substr(at + 30, out.find('\n', at) - at - 30);
    }
};

TEST_F(WaylandFrontApplication, AFolderOpenedWhileThunarIsInFrontIsAlignedWithoutACompositorToAsk) {
    const std::string scripts = makeFolder(".local/share/quorvel/Application Scripts");
    {
        PlistDefaultsStore defaults(PlistDefaultsStore::defaultPath(), nullptr);
        auto bookmark = LinuxBookmarks().createBookmark(scripts, 0);
        ASSERT_TRUE(bookmark);
        defaults.setObject(DefaultsValue(*bookmark), "scriptsFolderBookmark");
        defaults.setBool(true, "autoAlignOnFolderOpen");
        defaults.setObject(DefaultsValue(std::string("size")), "sortType");
    }
    ASSERT_TRUE(openThunarWindow(makeFolder("Proj")));
    ASSERT_TRUE(focus("Proj - Thunar"));
    const Finished started =
        runProgram({"tmux", "-S", path(".tmux"), "-f", "/dev/null", "new-session", "-d", "-s", "q", "-x", "120", "-y",
                    "40", "env", "-u", "SWAYSOCK", QUORVEL_BINARY, "--terminal", "--finder", "xfce"});
    ASSERT_EQ(started.status, 0) << started.out;
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("Folder open monitor started") != std::string::npos; }))
        << readFile(log());

    const std::string music = makeFolder("Music");
    ASSERT_TRUE(openThunarWindow(music));
    ASSERT_TRUE(isActive("Music - Thunar"));

    EXPECT_TRUE(pollUntil([&] { return sortColumn(music) == "THUNAR_COLUMN_SIZE"; }, std::chrono::seconds(30)))
        << readFile(log());
}

}  // namespace
}  // namespace quorvel::integration
