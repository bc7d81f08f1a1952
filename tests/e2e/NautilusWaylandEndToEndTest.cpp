// The generated scripts against a native Wayland GNOME Files (Nautilus 43)
// in a headless sway with no X11 at all: the windows and folders Quorvel
// reads, and the new order the active window shows (read off a screenshot)
// with the focus left where it was. No X11 property names a window's object
// on the bus there; GNOME Files' own list of its windows' folders does, so a
// second window on another folder is left alone.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "WaylandSession.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"

namespace quorvel::integration {
namespace {

class NautilusWaylandEndToEnd : public WaylandSession {
protected:
    FileManager fileManager() const override {
        // In a fresh home GNOME Files waits for a migration from Tracker 2 that
        // never comes, and its windows stay on "Loading…", unless this says it is done.
        return {"nautilus",
                {"sh", "-c",
                 "mkdir -p \"$HOME/.local/share/nautilus\" && "
                 "touch \"$HOME/.local/share/nautilus/tracker2-migration-complete\" && "
                 "exec nautilus --gapplication-service"},
                "org.gnome.Nautilus"};
    }

    // Opens a window on the folder through GNOME Files' application name, as
    // a user's program would; true once sway shows it (titled with the folder's name).
    bool openWindow(const std::string& folder) {
        const std::string title = folder.substr(folder.find_last_of('/') + 1);
        const Finished opened =
            runProgram({"gdbus", "call", "--session", "-d", "org.gnome.Nautilus", "-o", "/org/gnome/Nautilus", "-m",
                        "org.freedesktop.Application.Open", "['file://" + folder + "']", "{}"});
        if (opened.status != 0) return false;
        return pollUntil([&] { return swaymsg({"-t", "get_tree"}).find("\"" + title + "\"") != std::string::npos; },
                         std::chrono::seconds(60));
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "nautilus", "run", file});
    }

    // The fruit in the order one half of the output shows them (sway tiles
    // the two windows side by side, the first opened on the left), read off
    // a screenshot: only the folder's area, right of the side bar and below
    // the header bar, in black and white so that the grey icons fade out.
    std::string order(bool left) {
        const std::string shot = path("shot.png");
        const std::string area = path("area.png");
        if (runProgram({"grim", shot}).status != 0) return "";
        if (runProgram({"convert", shot, "-crop", left ? "395x725+245+75" : "395x725+885+75", "+repage", "-resize",
                        "200%", "-threshold", "60%", area})
                .status != 0) {
            return "";
        }
        const std::string text = runProgram({"tesseract", area, "-"}).out;
        std::vector<std::pair<std::size_t, std::string>> found;
        for (const char* fruit : {"apple", "banana", "cherry"}) {
            const auto at = text.find(fruit);
            if (at == std::string::npos) return text;
            found.emplace_back(at, fruit);
        }
        std::sort(found.begin(), found.end());
        return found[0].second + " " + found[1].second + " " + found[2].second;
    }
    bool shows(bool left, const std::string& expected) {
        return pollUntil([&] { return order(left) == expected; }, std::chrono::seconds(20));
    }
};

TEST_F(NautilusWaylandEndToEnd, QuorvelReadsGnomeFilesWindowsAndOnlyTheActiveOneShowsItsNewOrder) {
    if (runProgram({"sh", "-c", "command -v tesseract && command -v convert"}).status != 0) {
        GTEST_SKIP() << "tesseract or convert is not installed: the order on screen can't be read";
    }
    // Names one way, sizes another: by size it is banana, cherry, apple.
    const std::string proj = makeFolder("Proj");
    const std::string other = makeFolder("Other");
    for (const std::string& folder : {std::string("Proj"), std::string("Other")}) {
        makeFile(folder + "/apple.txt", std::string(1000, 'a'));
        makeFile(folder + "/banana.txt", std::string(90000, 'b'));
        makeFile(folder + "/cherry.txt", std::string(20000, 'c'));
    }
    ASSERT_TRUE(openWindow(proj)) << readFile(path("nautilus.out"));
    ASSERT_TRUE(openWindow(other)) << readFile(path("nautilus.out"));
    ASSERT_TRUE(shows(true, "apple banana cherry")) << order(true);
    ASSERT_TRUE(shows(false, "apple banana cherry")) << order(false);
    // The other folder's settings change behind GNOME Files' back: its
    // window shows them only if something reloads it.
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"metadata::nautilus-icon-view-sort-by", "size"},
                                     {"metadata::nautilus-icon-view-sort-reversed", "true"}}) {
        ASSERT_EQ(runProgram({"gio", "set", "-t", "string", other, key, value}).status, 0);
    }
    ASSERT_TRUE(focus("Proj"));

    const Finished paths = runScript(FinderScripts::windowPathsScript());
    ASSERT_EQ(paths.status, 0) << paths.out;
    EXPECT_EQ(scriptAnswer(paths.out), proj + "/|||" + other + "/") << paths.out;

    const Finished ran = runScript(FinderScripts::frontWindowScript("size"));
    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(scriptAnswer(ran.out), "OK") << ran.out;
    EXPECT_TRUE(shows(true, "banana cherry apple")) << order(true);
    EXPECT_TRUE(isActive("Proj"));
    EXPECT_EQ(order(false), "apple banana cherry");
}

}  // namespace
}  // namespace quorvel::integration
