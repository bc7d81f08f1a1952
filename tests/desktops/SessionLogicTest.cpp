// What the session's services work out on their own: a path bar's folder,
// and which X11 window is which accessible window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/session/Accessibility.h"
#include "desktops/session/ProgramWindows.h"

namespace quorvel::session {
namespace {

TEST(PathBar, TheCheckedButtonAndThoseAboveItAreTheFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> names;  // leaf first
        std::vector<bool> checked;
        std::optional<std::string> path;
    };
    const std::vector<Case> cases{
        {"the leaf shown", {"deep", "c", "b", "a", "home", ""}, {true, false, false, false, false, false}, "/home/a/b/c/deep"},
        {"came up from below", {"deep", "c", "b", "a", ""}, {false, false, true, false, false}, "/a/b"},
        {"the root shown, named \"/\"", {"tmp", "/"}, {false, true}, "/"},
        {"nothing checked", {"b", "a", ""}, {false, false, false}, std::nullopt},
        {"two checked", {"b", "a", ""}, {true, true, false}, std::nullopt},
        {"no root at the end", {"b", "a"}, {true, false}, std::nullopt},
        {"a nameless folder", {"b", "", ""}, {true, false, false}, std::nullopt},
        {"no buttons", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathFromPathBar(c.names, c.checked), c.path);
    }
}

TEST(ProgramWindows, OnlyTheProgramsOwnWindowsArePairedTopFirstAndTwinsByPlace) {
    const std::vector<X11Window> stack{
        {1, "XTerm", "bash", "xterm", 10, {0, 0, 500, 400}},
        {2, "Caja", "Documents", "caja", 20, {300, 200, 802, 575}},
        {3, "Caja", "Documents", "caja", 99, {0, 0, 802, 575}},  // a look-alike of another process
        {4, "Caja", "Documents", "caja", 20, {0, 0, 802, 575}},
        {5, "Caja", "Music", "caja", 20, {50, 50, 802, 575}},
    };
    // The program's own order, and places a little off X11's.
    const std::vector<AccessibleWindow> accessible{
        {0, "Documents", false, {1, 1, 800, 574}},
        {1, "Gone", false, {0, 0, 10, 10}},  // no X11 window: left out
        {2, "Documents", true, {301, 199, 800, 577}},
        {3, "Music", false, {50, 50, 802, 575}},
    };

    const auto windows = pairTopFirst(stack, accessible, 20);

    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].x11.id, 2u);
    EXPECT_EQ(windows[0].accessible.handle, 2);
    EXPECT_EQ(windows[1].x11.id, 4u);
    EXPECT_EQ(windows[1].accessible.handle, 0);
    EXPECT_EQ(windows[2].x11.id, 5u);
    EXPECT_EQ(windows[2].accessible.handle, 3);
    EXPECT_TRUE(pairTopFirst(stack, accessible, 0).empty());
}

}  // namespace
}  // namespace quorvel::session
