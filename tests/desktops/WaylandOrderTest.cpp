// Front-to-back order in a Wayland session: sway's tree as its IPC answers
// it, the activation history kept where the compositor tells nothing, which
// source a session uses, and the display Thunar is asked to open a window on.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/common/FileManagerFinder.h"
#include "desktops/session/ActivationHistory.h"
#include "desktops/session/ActivationWatcher.h"
#include "desktops/session/JsonValue.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/SwayTree.h"
#include "desktops/session/SwayWindowSystem.h"
#include "desktops/xfce/ThunarTerms.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::session {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A workspace split in two: Proj (focused before) beside a stack holding an
// XWayland window and Documents (focused now), a floating Downloads focused
// in between, and a second workspace on the output, visited before.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "name": "root", "focus": [3, 2147483647],
  "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "focus": [], "nodes": [], "floating_nodes": [],
     "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "focus": [4, 20],
     "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
     "nodes": [
      {"id": 20, "type": "workspace", "name": "2", "focus": [21], "floating_nodes": [],
       "nodes": [{"id": 21, "type": "con", "name": "Old - Thunar", "app_id": "thunar", "pid": 300,
                  "focused": false, "nodes": [], "floating_nodes": [],
                  "rect": {"x": 0, "y": 25, "width": 1280, "height": 775}}]},
      {"id": 4, "type": "workspace", "name": "1", "focus": [7, 10, 5],
       "nodes": [
        {"id": 5, "type": "con", "name": "Proj - Thunar", "app_id": "thunar", "pid": 300, "focused": false,
         "nodes": [], "floating_nodes": [], "rect": {"x": 0, "y": 25, "width": 640, "height": 775}},
        {"id": 7, "type": "con", "name": null, "layout": "stacked", "focus": [8, 9], "floating_nodes": [],
         "nodes": [
          {"id": 9, "type": "con", "name": "caja \"x\"", "app_id": null, "pid": 301, "shell": "xwayland",
           "window_properties": {"class": "Caja", "instance": "caja", "title": "x"},
           "nodes": [], "floating_nodes": [], "rect": {"x": 640, "y": 50, "width": 640, "height": 750}},
          {"id": 8, "type": "con", "name": "Documents \u00e9 - Thunar", "app_id": "thunar", "pid": 300,
           "focused": true, "nodes": [], "floating_nodes": [],
           "rect": {"x": 640, "y": 50, "width": 640, "height": 750}}]}],
       "floating_nodes": [
        {"id": 10, "type": "floating_con", "name": "Downloads - Thunar", "app_id": "thunar", "pid": 300,
         "nodes": [], "floating_nodes": [], "rect": {"x": 100, "y": 100, "width": 500, "height": 400}}]}]}]
})";

// Keeps the order of the list, so a check with ElementsAre covers the order as well as which
// windows are there.
std::vector<std::uint32_t> idsOf(const std::vector<X11Window>& windows) {
    std::vector<std::uint32_t> ids;
    for (const X11Window& w : windows) ids.push_back(w.id);
    return ids;
}

// Follows the focus lists from the root: output 3, then workspace 4, whose list 7, 10, 5 opens
// stack 7 into 8 and 9. That gives 8, 9, 10, 5, and workspace 20 adds 21 last. The nodes arrays
// hold 20 before 4 and 9 before 8, so reading them in document order would give a different
// answer.
TEST(SwayTree, WindowsComeMostRecentlyFocusedFirstFromEachContainersFocusList) {
    const auto windows = swayWindows(kTree);

    ASSERT_TRUE(windows);
    EXPECT_THAT(idsOf(windows->mostRecentFirst), ElementsAre(8, 9, 10, 5, 21));
    // Container 8 is the one node in the tree marked as focused.
    EXPECT_EQ(windows->focused, 8u);
    EXPECT_EQ(windows->outputHeight, 800);
    const X11Window& documents = windows->mostRecentFirst[0];
    EXPECT_EQ(documents.title, "Documents \u00e9 - Thunar");
    // A native Wayland window has no window_properties, so its class is taken from app_id.
    EXPECT_EQ(documents.wmClass, "thunar");
    EXPECT_EQ(documents.processId, 300u);
    EXPECT_EQ(documents.rect.width, 640);
    // An XWayland window: its X11 class, and its title with the quotes it has.
    EXPECT_EQ(windows->mostRecentFirst[1].wmClass, "Caja");
    // The title is the node's own name. The title inside window_properties is just x and would
    // fail here.
    EXPECT_EQ(windows->mostRecentFirst[1].title, "caja \"x\"");

    // Empty text, a root that is no object, an object left open, text after the end, an escape of
    // two hex digits instead of four, and an object with neither id nor type. They must all give
    // no value, not an empty list, which would read as a session without windows.
    for (const char* broken : {"", "[1, 2]", "{\"id\": 1", "{\"id\": 1} x", "{\"name\": \"\\u12\"}", "{\"nodes\": []}"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(swayWindows(broken));
    }
}

TEST(Json, ReadsWhatTheCompositorWritesAndRefusesTheRest) {
    // A raw string, so the backslashes reach the parser as they stand. The last two escapes are a
    // surrogate pair that must become one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const auto value = parseJson(R"( {"a": [1, -2.5e1, true, false, null], "s": "tab\tq\"\/\ud83d\ude00", "o": {}} )");
    ASSERT_TRUE(value);
    const JsonValue* a = value->member("a");
    ASSERT_NE(a, nullptr);
    // The null counts as an item of its own, so the array has five.
    ASSERT_EQ(a->items.size(), 5u);
    // The exponent applies to the fraction: -2.5 times 10 is -25, which a double holds exactly.
    EXPECT_EQ(a->items[1].number, -25);
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[4].kind, JsonValue::Kind::null);
    EXPECT_EQ(value->string("s"), "tab\tq\"/\U0001F600");
    // A member that is absent gives the fallback passed in.
    EXPECT_EQ(value->integer("missing", 7), 7);
    // The brackets balance, so depth is the one reason to refuse this text.
    EXPECT_FALSE(parseJson(std::string(300, '[') + std::string(300, ']')));  // deeper than any tree
    // A key without its colon, then a comma with no item after it: both are refused, not repaired.
    EXPECT_FALSE(parseJson("{\"a\" 1}"));
    EXPECT_FALSE(parseJson("[1,]"));
}

// A stand-in for sway's socket: refuses the subscription to its events that
// comes first, then answers one request with the payload given, and keeps
// what it was asked.
class FakeSwaySocket : public finder::test::TempHome {
protected:
    // Call this before making the client, since it sets socketPath. The socket is listening before
    // the thread starts, so a client that connects early waits in the queue and is not refused. A
    // failed ASSERT returns from serve alone, with no thread started.
    void serve(std::string answer) {
        socketPath = path("sway-ipc.sock");
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed above. Copying at most one byte less than the array holds leaves
        // a terminating zero.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listening, 1), 0);
        // The thread outlives this call, so it owns its copy of the answer. It also uses the
        // fixture's members through this, which is why it must be joined before the fixture goes.
        server = std::thread([this, answer = std::move(answer)] {
            // Two connections are served, one per pass. A test must make the client connect both
            // times, or the thread stays in accept and the join never returns.
            for (const bool subscription : {true, false}) {
                const int client = ::accept(listening, nullptr, nullptr);
                // The fixed head of an i3 IPC message: 6 bytes of magic, 4 of payload length and 4
                // of message type.
                char header[14] = {};
                std::uint32_t length = 0;
                // MSG_WAITALL holds out for all 14 bytes, as a stream socket may hand them over in
                // pieces. If they don't come, length stays 0 and no payload is read.
                if (::recv(client, header, sizeof header, MSG_WAITALL) == sizeof header) {
                    // The length starts right after the magic, at offset 6, in the machine's own
                    // byte order. It is copied because that offset is not aligned for a 32-bit
                    // read.
                    std::memcpy(&length, header + 6, 4);
                    // Filled before the reply is sent, so a client that has its tree finds the
                    // request already recorded.
                    if (!subscription) asked.assign(header, sizeof header);
                }
                // The payload is read though nobody looks at it: closing a socket with input still
                // unread can reset the connection before the client has its reply.
                std::string payload(length, '\0');
                if (length > 0) (void)!::recv(client, payload.data(), length, MSG_WAITALL);
                const std::string body = subscription ? std::string(R"({"success": false})") : answer;
                length = static_cast<std::uint32_t>(body.size());
                // The reply carries the type of the request it answers: 2 for the subscription, 4
                // for the tree.
                const std::uint32_t type = subscription ? 2 : 4;
                std::string reply = "i3-ipc";
                // Both numbers contain zero bytes, so they are appended with an explicit size of
                // 4, not as C strings.
                reply.append(reinterpret_cast<const char*>(&length), 4).append(reinterpret_cast<const char*>(&type), 4);
                reply += body;
                (void)!::send(client, reply.data(), reply.size(), 0);
                ::close(client);
            }
        });
    }
    void TearDown() override {
        // The join comes before the close because the thread still accepts on that descriptor. A
        // test that has already joined the thread is not joinable here and passes by.
        if (server.joinable()) server.join();
        if (listening >= 0) ::close(listening);
        TempHome::TearDown();
    }

    std::string socketPath;
    // Negative until serve has opened the socket, so TearDown closes nothing for a test that never
    // served.
    int listening = -1;
    // Must be joined before it is destroyed: destroying a joinable std::thread ends the whole test
    // program.
    std::thread server;
    // The 14 header bytes of the second request. The subscription's header is not kept.
    std::string asked;
};

TEST_F(FakeSwaySocket, GetTreeIsAskedWithTheMagicLengthAndTypeAndItsWindowsRead) {
    serve(kTree);
    SwayWindowSystem sway(socketPath);

    const auto windows = sway.windowsTopFirst();

    ASSERT_TRUE(windows) << windows.error().description;
    EXPECT_THAT(idsOf(*windows), ElementsAre(8, 9, 10, 5, 21));
    const std::uint32_t getTree = 4;
    // The request has no payload, so its length is four zero bytes. The strings are built with
    // explicit sizes to keep those zeros in the comparison.
    EXPECT_EQ(asked, std::string("i3-ipc") + std::string(4, '\0') + std::string(reinterpret_cast<const char*>(&getTree), 4));
}

TEST_F(FakeSwaySocket, AnAnswerThatIsNoTreeOrNoSocketIsAnError) {
    // The socket works and a whole message arrives, but its object is never closed, so the fault
    // lies in the content alone.
    serve("{\"success\": false");
    const auto broken = SwayWindowSystem(socketPath).windowsTopFirst();
    ASSERT_FALSE(broken);
    EXPECT_THAT(broken.error().description, HasSubstr("not a window tree"));
    // Both connections have been served by now, so the thread ends by itself. The next client goes
    // to a path where nothing listens.
    server.join();
    const auto missing = SwayWindowSystem(path("none.sock")).windowsTopFirst();
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error().description, HasSubstr("Can't read sway's windows"));
}

// The accessible windows both sit at 0, 0 and measure 636 by 773, so neither place nor size tells
// them apart. The active one, handle 1, goes with window 8 at the top, and handle 0 is left for
// window 5.
TEST(ProgramWindows, TwinsAWaylandWindowCantPlaceGoTheActiveOneWithTheTopWindow) {
    // Two windows of the same title and size, which Wayland puts nowhere in particular.
    const std::vector<X11Window> mostRecentFirst{{8, "thunar", "Documents - Thunar", "thunar", 300, {640, 25, 640, 775}},
                                                 {5, "thunar", "Documents - Thunar", "thunar", 300, {0, 25, 640, 775}}};
    // The active twin is listed second on purpose: pairing by position in the list would give
    // window 8 to handle 0.
    const std::vector<AccessibleWindow> accessible{{0, "Documents - Thunar", false, {0, 0, 636, 773}},
                                                   {1, "Documents - Thunar", true, {0, 0, 636, 773}}};

    const auto windows = pairTopFirst(mostRecentFirst, accessible, 300);

    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].x11.id, 8u);
    EXPECT_EQ(windows[0].accessible.handle, 1);
    EXPECT_EQ(windows[1].accessible.handle, 0);
}

// An error gives an empty list, so a comparison with expected titles fails without reading a value
// that isn't there.
std::vector<std::string> titlesOf(const Expected<OrderedWindows>& ordered) {
    std::vector<std::string> titles;
    if (ordered) {
        for (const ProgramWindow& w : ordered->topFirst) titles.push_back(w.accessible.title);
    }
    return titles;
}

// Every window gets the same rectangle, which leaves the title, the handle and the active flag as
// the only differences.
AccessibleWindow window(int handle, const std::string& title, bool active = false) {
    return {handle, title, active, {0, 0, 600, 400}};
}

TEST(ActivationHistory, TheWindowsLastSeenActiveComeFirstAndTheRestInTheProgramsOrder) {
    ActivationHistory history;
    // Nothing seen active yet: the program's own order.
    auto first = history.topFirst({window(0, "A"), window(1, "B"), window(2, "C")}, 300);
    EXPECT_THAT(titlesOf(first), ElementsAre("A", "B", "C"));
    EXPECT_EQ(first->source, ActivationHistory::kSource);

    // C is active and moves to the front. A and B have not been seen active and keep the program's
    // order behind it.
    EXPECT_THAT(titlesOf(history.topFirst({window(0, "A"), window(1, "B"), window(2, "C", true)}, 300)),
                ElementsAre("C", "A", "B"));
    // The user moved to B, then to another program: B, then C, still.
    EXPECT_THAT(titlesOf(history.topFirst({window(0, "A"), window(1, "B", true), window(2, "C")}, 300)),
                ElementsAre("B", "C", "A"));
    // No window is active in this read, which must not disturb the order: B, C, A stands.
    const auto away = history.topFirst({window(0, "A"), window(1, "B"), window(2, "C")}, 300);
    EXPECT_THAT(titlesOf(away), ElementsAre("B", "C", "A"));
    // Ids last as long as the windows: the same after every read, and the
    // same for twins only by their place among the windows of that title.
    EXPECT_EQ(away->topFirst[0].x11.id, first->topFirst[1].x11.id);
    EXPECT_EQ(away->topFirst[0].x11.processId, 300u);

    // B closed: forgotten; a new one opened and active.
    const auto later = history.topFirst({window(0, "A"), window(1, "C"), window(2, "A", true)}, 300);
    // The active A is the second of that title, so it counts as the new window and leads. C keeps
    // its place in the history, and the older A follows.
    EXPECT_THAT(titlesOf(later), ElementsAre("A", "C", "A"));
    EXPECT_EQ(later->topFirst[0].accessible.handle, 2);
    EXPECT_NE(later->topFirst[0].x11.id, later->topFirst[2].x11.id);
    // The first window titled A is still the first of that title, so it keeps the id it had at the
    // first read.
    EXPECT_EQ(later->topFirst[2].x11.id, first->topFirst[0].x11.id);

    // The file manager started again: nothing of the old one's history is kept.
    EXPECT_THAT(titlesOf(history.topFirst({window(0, "C"), window(1, "A")}, 301)), ElementsAre("C", "A"));
}

// Here the history is fed by notes between reads, not by the active flag. A note has just a
// process and a title, so it must be kept until a read lists a window that matches.
TEST(ActivationHistory, WindowsActivatedBetweenReadsKeepTheOrderTheyWereActivatedIn) {
    ActivationHistory history;
    const std::vector<AccessibleWindow> none{window(0, "A"), window(1, "B"), window(2, "C")};
    // Before the first read: the user went to B, then C, with other programs' windows between.
    history.noteActive(300, "B");
    // The same title under another process must not lift Thunar's A, which stays last in the first
    // read below.
    history.noteActive(999, "A");
    history.noteActive(300, "C");
    // Now another program is in front: none of Thunar's windows is active.
    EXPECT_THAT(titlesOf(history.topFirst(none, 300)), ElementsAre("C", "B", "A"));
    history.noteActive(300, "A");
    // A moves ahead of C and B, and those two keep their order between themselves.
    EXPECT_THAT(titlesOf(history.topFirst(none, 300)), ElementsAre("A", "C", "B"));
    // A window that is gone and comes back by the same title starts afresh.
    history.topFirst({window(0, "B"), window(1, "C")}, 300);
    // The read without A dropped its record, so A is back behind C and B although it was the last
    // one activated.
    EXPECT_THAT(titlesOf(history.topFirst(none, 300)), ElementsAre("C", "B", "A"));
    // The other program's record is its own.
    EXPECT_THAT(titlesOf(history.topFirst({window(0, "B"), window(1, "A")}, 999)), ElementsAre("A", "B"));
}

// The first tab ends the process id, and later tabs belong to the title. A closing newline is
// dropped, and a minus before the id turns the third field to false: -300 is process 300 with
// false.
TEST(ActivationHistory, TheFollowersLinesAreAProcessAndATitle) {
    EXPECT_EQ(parseActivation("300\tProj - Thunar\n"), (Activation{300u, "Proj - Thunar", true}));
    EXPECT_EQ(parseActivation("300\t"), (Activation{300u, "", true}));
    EXPECT_EQ(parseActivation("12\ta\tb"), (Activation{12u, "a\tb", true}));
    EXPECT_EQ(parseActivation("-300\tProj - Thunar\n"), (Activation{300u, "Proj - Thunar", false}));
    // No tab, no digits before it, a bare or doubled minus, a letter in the number, and
    // 99999999999, which is more than the 4294967295 a 32-bit id can hold.
    for (const char* other : {"ready", "\tTitle", "-\tTitle", "--3\tTitle", "x1\tTitle", "99999999999\tTitle", ""}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(parseActivation(other));
    }
}

// A window system over a fixed list, or failing.
class ListedWindows final : public WindowSystem {
public:
    std::vector<X11Window> windows;
    // While set, the list fails with this text. The active window and the screen height still
    // answer.
    std::optional<std::string> failure;
    std::uint32_t active = 0;
    Expected<std::vector<X11Window>> windowsTopFirst() override {
        if (failure) return PlatformError::withMessage(*failure);
        return windows;
    }
    Expected<std::uint32_t> activeWindow() override { return active; }
    Expected<int> screenHeight() override { return 800; }
};

TEST(SessionWindowOrder, X11OrdersWhatItListsAndAWaylandCompositorOrHistoryTheRestWithoutDisplay) {
    const std::vector<AccessibleWindow> thunar{window(0, "Proj - Thunar"), window(1, "Work - Thunar")};
    // The reverse of the accessible order above, so a result ordered by X11 can't be mistaken for
    // the program's own order.
    const std::vector<X11Window> onX11{{0x600001, "Thunar", "Work - Thunar", "thunar", 300, {0, 0, 600, 400}},
                                       {0x600002, "Thunar", "Proj - Thunar", "thunar", 300, {0, 0, 600, 400}}};
    // Sway's order equals the program's own, so here the ids tell the source: 8 and 5 come from
    // sway, 1 and 2 from the activation history.
    const std::vector<X11Window> onSway{{8, "thunar", "Proj - Thunar", "thunar", 300, {0, 0, 600, 400}},
                                        {5, "thunar", "Work - Thunar", "thunar", 300, {0, 0, 600, 400}}};
    struct Case {
        const char* name;
        WindowingEnvironment environment;
        bool x11Reachable;
        std::vector<X11Window> x11;
        std::optional<std::string> swayFailure;
        // Empty when an error is expected in place of an order.
        std::vector<std::string> order;
        std::vector<std::uint32_t> ids;
        // A part of the one line that tells the user which source was chosen.
        const char* said;
    };
    // X11 wins wherever it lists the file manager's windows, even with a sway socket present. If
    // it lists none, sway is asked, and the history serves when sway fails or there is no socket.
    // A plain X11 session without a display has nothing to fall back on.
    const std::vector<Case> cases{
        {"X11", {true, false, ""}, true, onX11, {}, {"Work - Thunar", "Proj - Thunar"}, {0x600001, 0x600002},
         "Window order: the X11 stacking order"},
        {"X11 without a display is an error", {false, false, ""}, false, {}, {}, {}, {}, ""},
        {"XWayland", {true, true, "/sway.sock"}, true, onX11, {}, {"Work - Thunar", "Proj - Thunar"},
         {0x600001, 0x600002}, "(the file manager runs under XWayland)"},
        {"sway, with XWayland beside", {true, true, "/sway.sock"}, true, {}, {}, {"Proj - Thunar", "Work - Thunar"},
         {8, 5}, "sway's focus order"},
        {"sway, no DISPLAY", {false, true, "/sway.sock"}, false, {}, {}, {"Proj - Thunar", "Work - Thunar"}, {8, 5},
         "sway's focus order"},
        {"sway not answering", {false, true, "/sway.sock"}, false, {}, "sway is gone",
         {"Proj - Thunar", "Work - Thunar"}, {1, 2}, "since sway's IPC could not be read: sway is gone"},
        {"another compositor", {false, true, ""}, false, {}, {}, {"Proj - Thunar", "Work - Thunar"}, {1, 2},
         "(this Wayland compositor tells no window order)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListedWindows x11;
        x11.windows = c.x11;
        if (!c.x11Reachable) x11.failure = "Can't reach the X display";
        auto sway = std::make_unique<ListedWindows>();
        sway->windows = onSway;
        sway->failure = c.swayFailure;
        // New for each case, so the ids it hands out start at 1 again.
        ActivationHistory history;
        std::vector<std::string> said;
        SessionWindowOrder order(x11, c.environment, [&said](const std::string& line) { said.push_back(line); },
                                 c.environment.swaySocket.empty() ? nullptr : std::move(sway), history);

        const auto ordered = order.topFirst(thunar, 300);

        // An error carries no windows, so the checks on titles, ids and the announced source don't
        // apply.
        if (c.order.empty()) {
            ASSERT_FALSE(ordered);
            EXPECT_THAT(ordered.error().description, HasSubstr("X display"));
            continue;
        }
        ASSERT_TRUE(ordered) << ordered.error().description;
        EXPECT_EQ(titlesOf(ordered), c.order);
        std::vector<std::uint32_t> ids;
        for (const ProgramWindow& w : ordered->topFirst) ids.push_back(w.x11.id);
        EXPECT_EQ(ids, c.ids);
        // One read announces its source exactly once.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_THAT(said[0], HasSubstr(c.said));
    }
}

TEST(SessionWindowOrder, ANativeWaylandFileManagerInFrontIsFinderByItsAppId) {
    ListedWindows sway;
    // The app id is thunar in lower case while the name asked about is Thunar, so the match must
    // not depend on case.
    sway.windows = {{8, "thunar", "Proj - Thunar", "thunar", 300, {}}, {9, "foot", "bash", "foot", 400, {}}};
    sway.active = 8;
    EXPECT_EQ(desktops::frontmostApplication(sway, "Thunar"), "com.apple.finder");
    sway.active = 9;
    // Another program in front is reported under its own app id.
    EXPECT_EQ(desktops::frontmostApplication(sway, "Thunar"), "foot");
}

TEST(ThunarDisplay, WaylandThunarIsAskedForItsOwnDisplayNotAnX11Name) {
    // An empty name leaves the choice of display to Thunar. With a Wayland display set, the X11
    // name is passed over even when there is one, and it is used only when no Wayland display is
    // set.
    EXPECT_EQ(xfce::thunarDisplayName("wayland-1", ":0"), "");
    EXPECT_EQ(xfce::thunarDisplayName("wayland-1", ""), "");
    EXPECT_EQ(xfce::thunarDisplayName("", ":0"), ":0");
}

}  // namespace
}  // namespace quorvel::session
