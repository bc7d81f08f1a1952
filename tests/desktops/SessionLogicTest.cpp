// What the session's services work out on their own: a path bar's folder,
// and which X11 window is which accessible window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/session/Accessibility.h"
#include "desktops/session/ProgramWindows.h"
#include "desktops/session/ReaderProtocol.h"
#include "SessionFakes.h"

namespace quorvel::session {
namespace {

// The button list runs from leaf to root, and the single checked button marks the folder shown.
// Buttons before it lie deeper and are left out: with deep, c, b, a and the root, b checked gives
// "/a/b".
TEST(PathBar, TheCheckedButtonAndThoseAboveItAreTheFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> names;  // leaf first
        std::vector<bool> checked;
        std::optional<std::string> path;
    };
    // The root may be named by an empty string or by "/". A path is given only with exactly one
    // checked button, a root at the end and a name for each folder between; an empty name anywhere
    // but at the end makes the path unknown.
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

// Titles alone can't tell the two Documents windows of process 20 apart, so their places decide.
// X11 window 2 at 300,200 goes with handle 2 at 301,199, and window 4 at 0,0 with handle 0 at 1,1.
// An exact comparison of places would pair neither, and pairing by list order would swap them.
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

    // Three pairs remain: "Gone" has no X11 window, and window 3 belongs to process 99. Their
    // order follows the stack, not the accessible list.
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].x11.id, 2u);
    EXPECT_EQ(windows[0].accessible.handle, 2);
    EXPECT_EQ(windows[1].x11.id, 4u);
    EXPECT_EQ(windows[1].accessible.handle, 0);
    EXPECT_EQ(windows[2].x11.id, 5u);
    EXPECT_EQ(windows[2].accessible.handle, 3);
    // No window in the stack carries process 0, so nothing is paired.
    EXPECT_TRUE(pairTopFirst(stack, accessible, 0).empty());
}

}  // namespace
}  // namespace quorvel::session

namespace quorvel::session {
namespace {

// The rows hold what an escaping scheme can get wrong: tabs and newlines inside a field, a
// backslash at a field's end, empty fields at both ends, and a backslash followed by t that must
// not turn into a tab.
TEST(ReaderProtocol, FieldsComeBackAsTheyWentWhateverTheyHold) {
    const std::vector<std::vector<std::string>> cases{
        {"windows", "42", "location"},
        {"press", "42", "0", "notes\tdrafts\nold \\ copy", "button", "Reload"},
        {"", "trailing \\", ""},
        {"\\t is no tab"},
    };
    for (const auto& fields : cases) {
        const std::string line = joinFields(fields);
        // A request is one line, so a raw newline would cut it in two.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(splitFields(line), fields) << line;
    }
}

// A reader's answers over a fake session: windows of one process, named by handle and title.
TEST(ReaderProtocol, AnswersNameEachWindowAndNeverActOnAnotherOneUnderTheSameHandle) {
    desktops::test::FakeSession session;
    // Handles 0, 1 and 2, in this order.
    session.add(7, "Thunar", "Work", std::string("/home/u/Work"), {"button Reload"}, false);
    // Without a folder, reading this window's location fails, which the listing has to report
    // without failing as a whole.
    const std::uint32_t docs = session.add(7, "Thunar", "Documents", std::nullopt, {}, false);
    session.add(8, "Thunar", "elsewhere", std::string("/etc"), {"button Reload"}, false);
    session.active = docs;

    const ReaderAnswer listing = answerRequest(session, {"windows", "7", "location"});
    ASSERT_FALSE(listing.error);
    // The fields are handle, active, x, y, width, height, then the folder after "+" or the reason
    // it can't be read after "-", and the title last. Documents comes first because the fake lists
    // its windows from the bottom up; handle 2 is left out as it belongs to process 8.
    EXPECT_EQ(listing.lines,
              (std::vector<std::vector<std::string>>{
                  {"1", "1", "30", "30", "640", "505", "-its location bar shows no full path", "Documents"},
                  {"0", "0", "0", "0", "640", "505", "+/home/u/Work", "Work"}}));

    EXPECT_EQ(answerRequest(session, {"folder", "7", "0", "Work", "location"}).lines,
              (std::vector<std::vector<std::string>>{{"/home/u/Work"}}));
    ASSERT_FALSE(answerRequest(session, {"press", "7", "0", "Work", "button", "Reload"}).error);
    ASSERT_FALSE(answerRequest(session, {"watch-title", "7", "0", "Work"}).error);
    EXPECT_EQ(answerRequest(session, {"await-title", "7", "0", "Work", "250"}).lines,
              (std::vector<std::vector<std::string>>{{"1"}}));
    // Only the press, the watch and the wait leave events; listing windows and reading a folder do
    // not.
    EXPECT_EQ(session.events,
              (std::vector<std::string>{"press Work button Reload", "watch title Work", "await title Work"}));

    struct Case {
        const char* name;
        std::vector<std::string> request;
        const char* error;
    };
    // Handle 1 is Documents, which also lacks the button, yet the first row must fail on the
    // title: the window is checked before its controls. In the second row handle, title and button
    // all fit, so only the process can refuse it.
    const std::vector<Case> refused{
        {"another title at that handle", {"press", "7", "1", "Work", "button", "Reload"}, "is no longer there"},
        {"another process's window", {"press", "7", "2", "elsewhere", "button", "Reload"}, "is no longer there"},
        {"a title watched on another window", {"watch-title", "7", "1", "Work"}, "is no longer there"},
        {"a control the window lacks", {"press", "7", "1", "Documents", "button", "Reload"}, "has no"},
        {"an unreadable folder", {"folder", "7", "1", "Documents", "location"}, "shows no full path"},
        {"an unknown request", {"type", "7", "0", "Work", "x"}, "unknown request"},
        {"too short", {"windows"}, "usage"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const ReaderAnswer answer = answerRequest(session, c.request);
        ASSERT_TRUE(answer.error);
        EXPECT_THAT(*answer.error, ::testing::HasSubstr(c.error));
    }
    // Still the three events from before: no refused request reached a window.
    EXPECT_EQ(session.events.size(), 3u);
}

}  // namespace
}  // namespace quorvel::session
