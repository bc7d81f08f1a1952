// KWin as the source of a Wayland session's window order and of its front
// application: the answer its script hands back, its windows paired with the
// accessible ones, which source each session uses, and the front application
// where no compositor tells it (the accessibility bus's record).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/common/FileManagerFinder.h"
#include "desktops/session/ActivationHistory.h"
#include "desktops/session/KWinWindowSystem.h"
#include "desktops/session/KWinWindows.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/SwayWindowSystem.h"

namespace quorvel::session {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Two Thunar windows on Proj (KWin tells the second apart by " <2>"), one on
// Documents between them, a terminal on top, and plasmashell's desktop below.
constexpr const char* kAnswer = R"({"screenHeight": 800, "windows": [
  {"id": "{desk}", "caption": "Desktop \u2014 Plasma", "pid": 90, "resourceClass": "plasmashell",
   "stackingOrder": 0, "active": false, "x": 0, "y": 0, "width": 1280, "height": 800},
  {"id": "{proj}", "caption": "Proj - Thunar", "pid": 300, "resourceClass": "thunar",
   "stackingOrder": 1, "active": false, "x": 320, "y": 141, "width": 640, "height": 517},
  {"id": "{term}", "caption": "bash <2>", "pid": 400, "resourceClass": "konsole",
   "stackingOrder": 4, "active": false, "x": 0, "y": 0, "width": 600, "height": 400},
  {"id": "{proj2}", "caption": "Proj - Thunar <2>", "pid": 300, "resourceClass": "thunar",
   "stackingOrder": 3, "active": true, "x": 372, "y": 173, "width": 640, "height": 517},
  {"id": "{docs}", "caption": "Documents <a> - Thunar", "pid": 300, "resourceClass": "thunar",
   "stackingOrder": 2, "active": false, "x": 346, "y": 157, "width": 640, "height": 517}]})";

std::vector<std::string> titlesOf(const std::vector<X11Window>& windows) {
    std::vector<std::string> titles;
    for (const X11Window& w : windows) titles.push_back(w.title);
    return titles;
}

TEST(KWinWindows, TheTopOfTheStackComesFirstWithTheActiveWindowAndTheWindowsOwnTitles) {
    KWinWindowIds ids;
    const auto list = kwinWindows(kAnswer, ids);

    ASSERT_TRUE(list) << list.error().description;
    // The answer lists stacking orders 0, 1, 4, 3, 2, and the result runs 4 down to 0. The " <2>"
    // at the end of "bash <2>" and "Proj - Thunar <2>" is dropped, while the "<a>" inside the
    // Documents title stays.
    EXPECT_THAT(titlesOf(list->topFirst), ElementsAre("bash", "Proj - Thunar", "Documents <a> - Thunar",
                                                      "Proj - Thunar", "Desktop \u2014 Plasma"));
    EXPECT_EQ(list->screenHeight, 800);
    // Index 1 is the window with stacking order 3, the one marked active. The terminal lies above
    // it, so the active window must be taken from its flag and not from the top of the list.
    const X11Window& front = list->topFirst[1];
    EXPECT_EQ(list->active, front.id);
    EXPECT_EQ(front.processId, 300u);
    EXPECT_EQ(front.wmClass, "thunar");
    EXPECT_EQ(front.rect.x, 372);
    EXPECT_EQ(front.rect.height, 517);
}

TEST(KWinWindows, AWindowKeepsItsIdWhileItIsListedAndAClosedOnesIdIsNeverReused) {
    // The ids object carries the numbers from one read to the next, so all four reads in this test
    // have to share it.
    KWinWindowIds ids;
    const auto first = kwinWindows(kAnswer, ids);
    const auto again = kwinWindows(kAnswer, ids);
    ASSERT_TRUE(first && again);
    std::set<std::uint32_t> distinct;
    for (std::size_t i = 0; i < first->topFirst.size(); ++i) {
        EXPECT_EQ(first->topFirst[i].id, again->topFirst[i].id);
        // 0 stands for "no active window" in the active field, so no window may be given it.
        EXPECT_NE(first->topFirst[i].id, 0u);
        distinct.insert(first->topFirst[i].id);
    }
    EXPECT_EQ(distinct.size(), first->topFirst.size());

    // Only {docs} is listed, so {proj} counts as closed from here on. The next read lists {proj}
    // again under the same KWin id. Both answers leave out caption, geometry and stacking order,
    // which is not an error.
    const auto closed = kwinWindows(R"({"windows": [{"id": "{docs}", "pid": 300}]})", ids);
    const auto reopened = kwinWindows(R"({"windows": [{"id": "{docs}", "pid": 300}, {"id": "{proj}", "pid": 300}]})", ids);
    ASSERT_TRUE(closed && reopened);
    // Index 2 of the first read is the Documents window. It was listed in every read, so it keeps
    // its number.
    EXPECT_EQ(reopened->topFirst[0].id, first->topFirst[2].id);
    EXPECT_EQ(reopened->active, 0u);
    // {proj} missed one read, so it gets a number that none of the first five windows had, though
    // KWin's own id for it is unchanged.
    EXPECT_EQ(distinct.count(reopened->topFirst[1].id), 0u);
}

TEST(KWinWindows, AFailedScriptOrAnotherTextIsAnErrorThatSaysWhich) {
    KWinWindowIds ids;
    // An object with an error field is the script's own report of a failure, and its text is
    // passed on. This is kept apart from the malformed answers below, which get a different
    // message.
    const auto failed = kwinWindows(R"({"error": "TypeError: workspace.clientList is not a function"})", ids);
    ASSERT_FALSE(failed);
    EXPECT_THAT(failed.error().description, HasSubstr("KWin's script failed: TypeError"));
    // In order: no text, an array where an object is due, a windows field that is no list, a
    // window without an id, a window with an empty id, and text that is not JSON. One bad window
    // is enough to fail the whole answer.
    for (const char* other : {"", "[]", "{\"windows\": 3}", "{\"windows\": [{\"pid\": 300}]}",
                              "{\"windows\": [{\"id\": \"\"}]}", "{\"windows\": [}"}) {
        SCOPED_TRACE(other);
        const auto broken = kwinWindows(other, ids);
        ASSERT_FALSE(broken);
        EXPECT_THAT(broken.error().description, HasSubstr("not its list of windows"));
    }
}

TEST(KWinWindows, TheScriptIsOneFixedTextAndOnlyQuorvelsOwnPlainNamesGoIn) {
    const auto script = kwinWindowsScript("org.quorvel.WindowOrder.p12_3", "/org/quorvel/WindowOrder",
                                          "org.quorvel.WindowOrder", "Windows");
    ASSERT_TRUE(script);
    EXPECT_THAT(*script, HasSubstr("callDBus(\"org.quorvel.WindowOrder.p12_3\", \"/org/quorvel/WindowOrder\", "
                                   "\"org.quorvel.WindowOrder\", \"Windows\", JSON.stringify(answer));"));
    EXPECT_THAT(*script, HasSubstr("workspace.clientList()"));
    // Another read's names change nothing else.
    auto other = *kwinWindowsScript("org.quorvel.WindowOrder.p9_1", "/org/quorvel/WindowOrder",
                                    "org.quorvel.WindowOrder", "Windows");
    // Once its four characters "p9_1" are exchanged for "p12_3", the second script must equal the
    // first to the letter, so the bus name is the only thing that differed.
    other.replace(other.find("p9_1"), 4, "p12_3");
    EXPECT_EQ(other, *script);
    // The names end up between double quotes in the script's text, where a quote, a backslash or a
    // line break would change the code itself. Such names, as well as an empty one or one with a
    // space, give no script at all.
    for (const char* name : {"", "a\"); evil(\"", "a\\b", "a b", "a\nb", "a'b"}) {
        SCOPED_TRACE(name);
        // Tried as the first and as the last argument, with the other three well formed, so that
        // the refusal can only come from the bad name.
        EXPECT_FALSE(kwinWindowsScript(name, "/p", "i.f", "M"));
        EXPECT_FALSE(kwinWindowsScript("n.a", "/p", "i.f", name));
    }
}

// A window system over a fixed list, or failing.
class ListedWindows final : public WindowSystem {
public:
    std::vector<X11Window> windows;
    // When set, windowsTopFirst() fails with this text. activeWindow() and screenHeight() answer
    // all the same.
    std::optional<std::string> failure;
    std::uint32_t active = 0;
    // Counts failed reads too, so a test can tell whether a source was asked again after it
    // failed.
    int reads = 0;
    Expected<std::vector<X11Window>> windowsTopFirst() override {
        ++reads;
        if (failure) return PlatformError::withMessage(*failure);
        return windows;
    }
    Expected<std::uint32_t> activeWindow() override { return active; }
    Expected<int> screenHeight() override { return 800; }
};

// The size is 636 by 515 at the origin, while KWin gives the Thunar windows as 640 by 517 and
// elsewhere on the screen. Pairing therefore can't depend on equal rectangles.
AccessibleWindow window(int handle, const std::string& title, bool active = false) {
    return {handle, title, active, {0, 0, 636, 515}};
}

TEST(KWinWindows, KWinsWindowsPairWithTheAccessibleOnesOfTheSameProcessAndTitle) {
    KWinWindowIds ids;
    ListedWindows kwin;
    kwin.windows = kwinWindows(kAnswer, ids)->topFirst;
    // Another program's window of the same title is never taken.
    kwin.windows.insert(kwin.windows.begin(), {99, "thunar", "Proj - Thunar", "thunar", 301, {}});
    // Handles 0 and 2 share a title, and only 2 is active. Handle 3 has no window in KWin's list.
    const std::vector<AccessibleWindow> thunar{window(0, "Proj - Thunar"), window(1, "Documents <a> - Thunar"),
                                               window(2, "Proj - Thunar", true), window(3, "Gone - Thunar")};

    // 300 is the process whose windows are wanted. The inserted window at the top of the list
    // belongs to 301, so matching by title alone would pick it first.
    const auto ordered = SystemWindowOrder(kwin, "KWin's stacking order").topFirst(thunar, 300);

    ASSERT_TRUE(ordered);
    std::vector<int> handles;
    for (const ProgramWindow& w : ordered->topFirst) handles.push_back(w.accessible.handle);
    // The active twin goes with KWin's top one.
    EXPECT_THAT(handles, ElementsAre(2, 1, 0));
    // The inserted window moved the others down by one, so index 2 is the Proj window that was at
    // index 1, with stacking order 3.
    EXPECT_EQ(ordered->topFirst[0].x11.id, kwin.windows[2].id);
    // Neither handle 3, which has no partner and is missing from the order, nor the windows of
    // other processes are reported here.
    EXPECT_TRUE(ordered->unmatched.empty());
}

// A failed order gives an empty list, so callers that care about the difference check the result
// first.
std::vector<std::string> titlesOf(const Expected<OrderedWindows>& ordered) {
    std::vector<std::string> titles;
    if (ordered) {
        for (const ProgramWindow& w : ordered->topFirst) titles.push_back(w.accessible.title);
    }
    return titles;
}

TEST(SessionWindowOrder, UnderKWinItsStackingOrderIsUsedAndSaidAndTheRecordWhenItCantBeRead) {
    // Neither window is active and the record starts empty, so the record answers in this order,
    // Proj before Work. KWin's list below has Work first, which lets the resulting order show
    // which source was used.
    const std::vector<AccessibleWindow> thunar{window(0, "Proj - Thunar"), window(1, "Work - Thunar")};
    // Only the Work window is known to X11. When this source is chosen, Proj has no partner and
    // drops out, hence the single title expected in the XWayland case.
    const std::vector<X11Window> onX11{{0x600001, "Caja", "Work - Thunar", "caja", 300, {0, 0, 636, 515}}};
    const std::vector<X11Window> onKWin{{3, "thunar", "Work - Thunar", "thunar", 300, {0, 0, 636, 515}},
                                        {1, "thunar", "Proj - Thunar", "thunar", 300, {0, 0, 636, 515}}};
    struct Case {
        const char* name;
        WindowingEnvironment environment;
        std::vector<X11Window> x11;
        std::optional<std::string> kwinFailure;
        std::vector<std::string> order;
        const char* said;
    };
    // The X display is preferred only if it lists a window of the file manager's process: the
    // second case has a display without one and falls to KWin, the third has one and does not ask
    // for KWin's order. The last case shows the fallback to the record, with KWin's error quoted
    // in the line said.
    const std::vector<Case> cases{
        {"KWin", {false, true, "", true}, {}, {}, {"Work - Thunar", "Proj - Thunar"},
         "Window order: KWin's stacking order (its scripting interface, org.kde.KWin)"},
        {"KWin with XWayland beside, the file manager native", {true, true, "", true}, {}, {},
         {"Work - Thunar", "Proj - Thunar"}, "Window order: KWin's stacking order"},
        {"KWin, the file manager under XWayland", {true, true, "", true}, onX11, {}, {"Work - Thunar"},
         "(the file manager runs under XWayland)"},
        {"KWin not answering", {false, true, "", true}, {}, "Can't read KWin's windows: no answer",
         {"Proj - Thunar", "Work - Thunar"},
         "Window order: the record of which window was active, kept since Quorvel started, since KWin's scripting "
         "could not be read: Can't read KWin's windows: no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedWindows x11;
        x11.windows = c.x11;
        // A session without an X display gets a source that fails, not one that is merely empty.
        if (!c.environment.x11) x11.failure = "Can't reach the X display";
        auto kwin = std::make_unique<ListedWindows>();
        kwin->windows = onKWin;
        kwin->failure = c.kwinFailure;
        ActivationHistory history;
        std::vector<std::string> said;
        // The callback writes into said, which is declared before the order and so outlives it.
        SessionWindowOrder order(x11, c.environment, [&said](const std::string& line) { said.push_back(line); },
                                 std::move(kwin), history);

        const auto ordered = order.topFirst(thunar, 300);

        ASSERT_TRUE(ordered) << ordered.error().description;
        EXPECT_EQ(titlesOf(ordered), c.order);
        // One read says one line, also when KWin failed: the reason is part of the line about the
        // record and not a second message.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_THAT(said[0], HasSubstr(c.said));
    }
}

TEST(SessionWindowOrder, AKWinThatCouldNotBeReadIsNotAskedAgainByTheSameOrder) {
    ListedWindows x11;
    auto kwin = std::make_unique<ListedWindows>();
    kwin->failure = "Can't load a script into KWin: org.kde.KWin does not answer";
    // Taken before the pointer is moved away. The move hands over ownership but leaves the object
    // where it is, so the count can still be read through this reference while the order keeps it.
    ListedWindows& asked = *kwin;
    ActivationHistory history;
    std::vector<std::string> said;
    SessionWindowOrder order(x11, {false, true, "", true}, [&said](const std::string& line) { said.push_back(line); },
                             std::move(kwin), history);
    const std::vector<AccessibleWindow> thunar{window(0, "Proj - Thunar", true)};

    for (int read = 0; read < 3; ++read) {
        ASSERT_TRUE(order.topFirst(thunar, 300));
    }

    // The failure is remembered by this SessionWindowOrder: the second and third reads go to the
    // record without trying KWin again.
    EXPECT_EQ(asked.reads, 1);
    ASSERT_EQ(said.size(), 3u);
    // The later lines still give the reason of the first failure, though KWin was not asked for it
    // again.
    EXPECT_EQ(said[2], said[0]);
    EXPECT_THAT(said[2], HasSubstr("does not answer"));
}

TEST(SessionWindowOrder, TheCompositorsListComesFromSwayElseKWinAndNeverOnX11) {
    struct Case {
        const char* name;
        WindowingEnvironment environment;
        const char* source;  // "sway", "kwin" or "" for none
    };
    // The third field is sway's socket path and the last one tells whether KWin runs. An X display
    // beside KWin, as in the fourth case, doesn't change the choice.
    const Case cases[] = {
        {"X11", {true, false, "", false}, ""},
        {"sway", {false, true, "/run/sway.sock", false}, "sway"},
        {"KWin", {false, true, "", true}, "kwin"},
        {"KWin under XWayland's display too", {true, true, "", true}, "kwin"},
        {"another compositor", {false, true, "", false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto windows = compositorWindows(c.environment);
        // The concrete type tells the source. A null pointer fails both casts and ends as "",
        // while a type not known here becomes "other", so it can't pass for none.
        const std::string source = dynamic_cast<SwayWindowSystem*>(windows.get()) != nullptr   ? "sway"
                                   : dynamic_cast<KWinWindowSystem*>(windows.get()) != nullptr ? "kwin"
                                   : windows                                                   ? "other"
                                                                                               : "";
        EXPECT_EQ(source, c.source);
    }
}

TEST(FrontApplication, UnderKWinTheActiveClientsClassTellsWhetherTheFileManagerIsInFront) {
    KWinWindowIds ids;
    ListedWindows kwin;
    const auto list = kwinWindows(kAnswer, ids);
    kwin.windows = list->topFirst;
    kwin.active = list->active;
    // The active window's class is "thunar" and the name asked for is "Thunar", so the comparison
    // ignores case. A match is reported under Finder's bundle identifier, which stands for
    // whichever file manager is in use.
    EXPECT_EQ(desktops::frontmostApplication(kwin, "Thunar"), "com.apple.finder");
    kwin.active = kwin.windows[0].id;
    // For any other program the window's class is the answer as it is.
    EXPECT_EQ(desktops::frontmostApplication(kwin, "Thunar"), "konsole");
    // With 0 as the active window there is no front application, which is told by an empty
    // optional and not by an empty name.
    kwin.active = 0;
    EXPECT_EQ(desktops::frontmostApplication(kwin, "Thunar"), std::nullopt);
}

TEST(FrontApplication, ElsewhereTheWindowLastActivatedAndNotLeftTellsIt) {
    // Maps a process to its command. The empty string for any other process, such as 500 below,
    // means that its program is unknown.
    const auto programOf = [](unsigned pid) -> std::string {
        return pid == 300 ? "thunar" : pid == 301 ? "nautilus" : pid == 400 ? "foot" : "";
    };
    struct Event {
        unsigned pid;
        const char* title;
        bool active;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        const char* fileManagerClass;
        std::optional<std::string> front;
    };
    // Leaving a window clears the record only if process and title are those of the window last
    // activated. So the late leave of process 400's "bash" does not undo Proj, and neither does
    // the leave of Work, which shares process 300 but not the title. The Nautilus case pairs the
    // class "org.gnome.Nautilus" with the command "nautilus".
    const std::vector<Case> cases{
        {"nothing seen yet", {}, "Thunar", std::nullopt},
        {"a Thunar window became active", {{300, "Proj - Thunar", true}}, "Thunar", "com.apple.finder"},
        {"and was left", {{300, "Proj - Thunar", true}, {300, "Proj - Thunar", false}}, "Thunar", std::nullopt},
        {"another program came in front",
         {{300, "Proj - Thunar", true}, {300, "Proj - Thunar", false}, {400, "bash", true}},
         "Thunar", "foot"},
        {"the old window was left after the new one became active",
         {{400, "bash", true}, {300, "Proj - Thunar", true}, {400, "bash", false}}, "Thunar", "com.apple.finder"},
        {"another window of Thunar was left", {{300, "Proj - Thunar", true}, {300, "Work - Thunar", false}},
         "Thunar", "com.apple.finder"},
        {"GNOME Files by its command", {{301, "Home", true}}, "org.gnome.Nautilus", "com.apple.finder"},
        {"a process whose program is unknown", {{500, "x", true}}, "Thunar", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivationHistory history;
        for (const Event& e : c.events) {
            // Events are replayed in the order listed, which matters: the same activations and
            // leaves in another order can give another front application.
            if (e.active) history.noteActive(e.pid, e.title);
            if (!e.active) history.noteInactive(e.pid, e.title);
        }
        EXPECT_EQ(desktops::frontmostApplication(history, c.fileManagerClass, programOf), c.front);
    }
}

TEST(FrontApplication, AReadOfTheFileManagersWindowsIsNewerThanTheEventsBeforeIt) {
    const auto programOf = [](unsigned pid) -> std::string { return pid == 300 ? "thunar" : "foot"; };
    ActivationHistory history;
    history.noteActive(300, "Proj - Thunar");
    // The deactivation was missed (the follower started late): the windows say none is active.
    ASSERT_TRUE(history.topFirst({window(0, "Proj - Thunar"), window(1, "Work - Thunar")}, 300));
    // topFirst() is called for its side effect here: it was given process 300's windows with none
    // active, and that overrides the earlier noteActive() for the same process.
    EXPECT_EQ(desktops::frontmostApplication(history, "Thunar", programOf), std::nullopt);
    ASSERT_TRUE(history.topFirst({window(0, "Proj - Thunar"), window(1, "Work - Thunar", true)}, 300));
    // It works the other way too: a read that shows Work as active puts the file manager in front
    // without any event.
    EXPECT_EQ(desktops::frontmostApplication(history, "Thunar", programOf), "com.apple.finder");
    // Another program's window in front is not the file manager's read to undo.
    history.noteActive(400, "bash");
    // Again no window of 300 is active, but the front window on record belongs to 400, so this
    // read must leave it alone and "foot" stays the answer.
    ASSERT_TRUE(history.topFirst({window(0, "Proj - Thunar")}, 300));
    EXPECT_EQ(desktops::frontmostApplication(history, "Thunar", programOf), "foot");
}

}  // namespace
}  // namespace quorvel::session
