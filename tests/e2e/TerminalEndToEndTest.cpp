// quorvel itself, started under tmux in a temporary home: a person opens the
// menu, aligns the desktop, walks the setup dialogue and sees the result.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "Processes.h"
#include "TempHome.h"

namespace quorvel::integration {
namespace {

// "command -v" is built into the shell, so it has to go through sh; a nonzero status means the
// tool is not on the PATH.
bool toolMissing(const char* tool) { return run({"sh", "-c", std::string("command -v ") + tool}).status != 0; }

// Runs the program in a detached tmux session named "q" on a tmux server of the test's own. Tests
// type with type() and read the pane as text with screen(); waitFor() joins the two, since the
// program answers in its own time.
class TerminalEndToEnd : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The skip returns from here, before socket_ is set, which is how TearDown knows that
        // there is no server to stop.
        if (toolMissing("tmux")) GTEST_SKIP() << "tmux is not installed";
        ::unsetenv("TMUX");
        socket_ = path(".tmux-socket");
    }

    void TearDown() override {
        // Comes before the base class's TearDown because the socket lies in the temporary home,
        // and the client needs it to reach the server.
        if (!socket_.empty()) run({"tmux", "-S", socket_, "kill-server"});
        TempHome::TearDown();
    }

    Ran tmux(std::vector<std::string> arguments) {
        // These options must stand before the tmux command. The socket keeps the test off a user's
        // own server, and /dev/null keeps a user's tmux settings out.
        arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
        return run(arguments);
    }

    // An empty dataHome means the usual folder in the temporary home. The ASSERT inside leaves
    // only this function, so after a failed start the test goes on to its first wait.
    void start(const std::string& dataHome = "", const std::string& locale = "C.UTF-8",
               const std::string& language = "", const std::string& finder = "auto") {
        ASSERT_EQ(tmux({"new-session", "-d", "-s", "q", "-x", "200", "-y", "80", "env", "HOME=" + home(),
                        "XDG_CONFIG_HOME=" + path(".config"),
                        "XDG_DATA_HOME=" + (dataHome.empty() ? path(".local/share") : dataHome),
                        "XDG_STATE_HOME=" + path(".local/state"), "LANG=" + locale, "LC_ALL=" + locale,
                        "LANGUAGE=" + language,
                        // No session bus: each test's Quorvel is the only one it knows.
                        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + path("no-bus"),
                        QUORVEL_BINARY, "--terminal", "--finder", finder})
                      .status,
                  0);
        // Without this tmux would close the pane when the program ends, and neither its last
        // screen nor its exit status could be read.
        tmux({"set-option", "-t", "q", "remain-on-exit", "on"});
    }

    // Captures from the start of the scrollback (-S -), with wrapped lines joined (-J). Menus
    // shown earlier therefore stay in the text, which is why the waits count occurrences and
    // numberOf takes the last match.
    std::string screen() { return tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "q"}).out; }

    // Types the line and waits until the text shows once more than before.
    std::optional<std::string> typeAndWaitFor(const std::string& line, const std::string& text) {
        // The count is taken before typing: a quick answer would otherwise be counted as old, and
        // the wait would run out.
        const std::string before = screen();
        std::size_t count = 0;
        for (auto at = before.find(text); at != std::string::npos; at = before.find(text, at + 1)) ++count;
        type(line);
        return waitFor(text, count);
    }

    // Waits (up to 10 s, looking every 50 ms) until the pane shows the text
    // more often than `seen` times; answers the screen then.
    std::optional<std::string> waitFor(const std::string& text, std::size_t seen = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string shown = screen();
            std::size_t count = 0;
            for (auto at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++count;
            // Strictly more: with seen = 1, a prompt left over from the first menu is not enough
            // and the second has to appear.
            if (count > seen) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Marks the test as failed but does not stop it; callers assert on the empty answer to
        // stop.
        ADD_FAILURE() << "never saw \"" << text << "\"; the screen:\n" << screen();
        return std::nullopt;
    }

    void type(const std::string& text) {
        // With -l the text goes in literally, so a word that is also a key name is typed out.
        // Enter is sent without -l because there the key is meant. Empty text sends Enter alone.
        if (!text.empty()) tmux({"send-keys", "-t", "q", "-l", text});
        tmux({"send-keys", "-t", "q", "Enter"});
    }

    // The number in front of the last line of the screen that holds the text.
    static std::string numberOf(const std::string& screen, const std::string& text) {
        std::istringstream lines(screen);
        std::string found;
        // Leading blanks and the brackets are optional, but a blank must follow: both "[3]
        // Continue" and "  3 Continue" give "3".
        const std::regex numbered(R"(^\s*\[?(\d+)\]?\s)");
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            // Later lines overwrite earlier ones, so the newest menu in the scrollback decides.
            // With no match the answer stays empty, and typing it would send a bare Enter.
            if (line.find(text) != std::string::npos && std::regex_search(line, match, numbered)) found = match[1];
        }
        return found;
    }

    // Path of the tmux server's socket; empty until SetUp has found tmux.
    std::string socket_;
};

TEST_F(TerminalEndToEnd, AligningTheDesktopWalksTheSetupDialogueAndArrangesTheIcons) {
    // Created in an order that is not the order by name, so the sorted result below cannot come
    // from creation order.
    for (const char* name : {"b.txt", "c.png", "a.txt"}) makeFile(std::string("Desktop/") + name, name);
    start();
    ASSERT_TRUE(waitFor("Enter: menu"));

    type("");
    auto menu = waitFor("Choose a number");
    ASSERT_TRUE(menu);
    // The number is read off the screen rather than fixed, so adding or moving menu items does not
    // break the test.
    const std::string alignDesktop = numberOf(*menu, "Align Desktop");
    ASSERT_FALSE(alignDesktop.empty()) << *menu;
    type(alignDesktop);

    // The stand-in is Finder, so Finder's words stay; the keys are a Linux keyboard's.
    EXPECT_NE(menu->find("Quit Quorvel   Ctrl+Q"), std::string::npos) << *menu;
    EXPECT_NE(menu->find("Hot Key: Alt+Super+G"), std::string::npos) << *menu;
    auto alert = waitFor("Choose a button by its number");
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->find("Allow Quorvel to Drive Finder"), std::string::npos) << *alert;
    const std::string cont = numberOf(*alert, "Continue");
    ASSERT_FALSE(cont.empty()) << *alert;
    type(cont);

    auto panel = waitFor("Starting folder: ");
    ASSERT_TRUE(panel);
    std::smatch match;
    // Takes the rest of the line as the path. This relies on screen() joining wrapped lines, or a
    // long path would be cut at the pane's edge.
    ASSERT_TRUE(std::regex_search(*panel, match, std::regex("Starting folder: ([^\n]+)")));
    const std::string scripts = match[1];
    EXPECT_EQ(scripts, path(".local/share/quorvel/Application Scripts"));
    type(scripts);

    // Waits for the beginning any notification has, not for success: a failed alignment then shows
    // its own text in the next check instead of a timeout.
    auto done = waitFor("\U0001F514 Quorvel - ");
    ASSERT_TRUE(done);
    EXPECT_NE(done->find("\U0001F514 Quorvel - Desktop: \u2705 "), std::string::npos) << *done;

    // The stand-in's own command line sees the desktop laid out by name,
    // in one column from the top.
    const Ran shown = run({QUORVEL_FINDER_BINARY, "show", "--desktop", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.out;
    const QJsonObject desktop = QJsonDocument::fromJson(QByteArray::fromStdString(shown.out)).object();
    EXPECT_EQ(desktop["arrangement"].toString(), "name");
    const QJsonArray icons = desktop["icons"].toArray();
    // An ASSERT, because the loop below indexes three icons.
    ASSERT_EQ(icons.size(), 3);
    const std::vector<std::string> names{"a.txt", "b.txt", "c.png"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject icon = icons[i].toObject();
        EXPECT_EQ(icon["name"].toString().toStdString(), names[static_cast<std::size_t>(i)]);
        // One column: each x equals the first icon's, while each y is greater than the one before.
        EXPECT_EQ(icon["x"].toInt(), icons[0].toObject()["x"].toInt());
        if (i > 0) {
            EXPECT_GT(icon["y"].toInt(), icons[i - 1].toObject()["y"].toInt());
        }
    }

    // Quit from the menu: the program ends by itself, successfully.
    type("");
    // The first menu's prompt is still in the scrollback, so one occurrence is already accounted
    // for.
    menu = waitFor("Choose a number", 1);
    ASSERT_TRUE(menu);
    const std::string quit = numberOf(*menu, "Quit Quorvel");
    ASSERT_FALSE(quit.empty());
    type(quit);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string state;
    while (std::chrono::steady_clock::now() < deadline) {
        // Prints "1 0" for a pane whose program ended with status 0; the first field is 0 while it
        // still runs. The loop only looks at that first character.
        state = tmux({"display-message", "-p", "-t", "q", "#{pane_dead} #{pane_dead_status}"}).out;
        if (state.rfind("1", 0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // tmux does not always learn the exit status; when it does, it is 0.
    EXPECT_TRUE(state == "1 0\n" || state == "1 \n") << state << screen();
    const std::string last = screen();
    // The program's error output goes to the same pane, so a report from a sanitizer build would
    // be found here.
    for (const char* report : {"Sanitizer", "runtime error"}) EXPECT_EQ(last.find(report), std::string::npos) << last;

    const std::string log = readFile(path(".local/state/quorvel/quorvel.log"));
    EXPECT_NE(log.find("] Aligning Desktop\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] \u2705 Scripts folder bookmark saved\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] \U0001F5A5 Desktop alignment result: success=true, result=OK\n"), std::string::npos) << log;
    // Quit went through termination: the hot key was let go.
    EXPECT_NE(log.find("] HotKeyManager: Global hotkey unregistered\n"), std::string::npos) << log;
}

TEST_F(TerminalEndToEnd, ControlCharactersInPathsShowEscapedAndTheRecorderListsButtonsInTheWindowsOrder) {
    // A data folder whose name would clear the screen if printed raw.
    const std::string dataHome = path("data\x1b[2J\x1b]0;owned\x07");
    start(dataHome);
    ASSERT_TRUE(waitFor("Enter: menu"));
    type("");
    auto menu = waitFor("Choose a number");
    ASSERT_TRUE(menu);
    type(numberOf(*menu, "Align Desktop"));
    auto alert = waitFor("Choose a button by its number");
    ASSERT_TRUE(alert);
    type(numberOf(*alert, "Continue"));
    auto panel = waitFor("Starting folder: ");
    ASSERT_TRUE(panel);
    // The escape byte has to appear as the four characters \x1B and the bell as \x07, while the
    // printable bytes between them stay as they are.
    EXPECT_NE(panel->find(path("data\\x1B[2J\\x1B]0;owned\\x07/quorvel/Application Scripts")), std::string::npos)
        << *panel;
    type(".");  // the starting folder, byte for byte
    ASSERT_TRUE(waitFor("\U0001F514 Quorvel - "));
    // Escaping is for display only: the folder on disk carries the raw bytes.
    EXPECT_TRUE(std::filesystem::is_directory(dataHome + "/quorvel/Application Scripts"));

    type("");
    menu = waitFor("Choose a number", 1);
    ASSERT_TRUE(menu);
    const std::string hotKey = numberOf(*menu, "Hot Key: ");
    ASSERT_FALSE(hotKey.empty()) << *menu;
    type(hotKey);
    // Save is the last button of the row, so once it shows, the two before it are on the screen as
    // well.
    const auto recorder = waitFor("] Save");
    ASSERT_TRUE(recorder);
    const auto reset = recorder->rfind("[r] Reset");
    const auto cancel = recorder->rfind("[c] Cancel");
    const auto save = recorder->rfind("[s] Save");
    ASSERT_NE(reset, std::string::npos) << *recorder;
    EXPECT_LT(reset, cancel) << *recorder;
    EXPECT_LT(cancel, save) << *recorder;
    // The text from the start of Reset up to Save must hold no line break.
    EXPECT_EQ(recorder->substr(reset, save - reset).find('\n'), std::string::npos) << "one line: " << *recorder;
}

// What a person reads while Thunar stands behind Finder (forced, with no
// display, so that aligning fails with a reason of its own), in one language.
struct RealDesktopWalk {
    std::string locale;
    // Goes into LANGUAGE. The English walk leaves it empty, and the test's name is chosen by that.
    std::string language;
    std::string menuPrompt;
    std::string alertPrompt;
    std::string pressEnter;
    std::string alignActiveWindow;
    std::string cont;
    std::string about;
    std::string installTitle;
    // The words between the cross and the reason. It ends in a blank because the reason is
    // appended directly.
    std::string failure;
};

// GoogleTest finds this by argument-dependent lookup and prints the locale for a parameter, where
// it would otherwise dump the struct's bytes.
void PrintTo(const RealDesktopWalk& walk, std::ostream* out) { *out << walk.locale; }

// Looks for Finder's name and the signs for Command, Option, Control and Shift, in that order.
bool namesAMac(const std::string& text) {
    for (const char* word : {"Finder", "\u2318", "\u2325", "\u2303", "\u21E7"}) {
        if (text.find(word) != std::string::npos) return true;
    }
    return false;
}

class TerminalOnARealDesktop : public TerminalEndToEnd, public ::testing::WithParamInterface<RealDesktopWalk> {};

TEST_P(TerminalOnARealDesktop, NothingShownSaysFinderOrUsesAMacsKeysWhileTheLogKeepsItsLines) {
    const RealDesktopWalk& walk = GetParam();
    start("", walk.locale, walk.language, "xfce");
    auto menu = typeAndWaitFor("", walk.menuPrompt);
    ASSERT_TRUE(menu);
    EXPECT_NE(menu->find("Alt+Super+G"), std::string::npos) << *menu;  // the status line and the hot-key item
    EXPECT_NE(menu->find("Quorvel   Ctrl+Q"), std::string::npos) << *menu;
    // Every submenu too: each is shown, then left.
    for (const char* marker : {"\U0001F4C2 ", "\u2B50\uFE0F "}) {
        // The submenu is found by its leading symbol, which is the same in both languages.
        const std::string number = numberOf(*menu, marker);
        ASSERT_FALSE(number.empty()) << *menu;
        ASSERT_TRUE(typeAndWaitFor(number, "(b "));
        // Going back prints the menu anew. It is kept as the current one, so the next number is
        // read from what is now on offer.
        menu = typeAndWaitFor("b", walk.menuPrompt);
        ASSERT_TRUE(menu);
    }

    // The first alignment asks for the setup, then fails for want of a session bus.
    auto alert = typeAndWaitFor(numberOf(*menu, walk.alignActiveWindow), walk.alertPrompt);
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->find(walk.installTitle), std::string::npos) << *alert;
    // The walk holds no wording for the folder panel, so the wait is for the end of the path,
    // which no language changes.
    ASSERT_TRUE(typeAndWaitFor(numberOf(*alert, walk.cont), ".local/share/quorvel/Application Scripts"));
    auto failed = typeAndWaitFor(".", "\U0001F514 Quorvel - ");
    ASSERT_TRUE(failed);
    // Cut at the bell so that the checks below judge the notification and not the menus and
    // dialogue printed before it.
    const std::string notification = failed->substr(failed->find("\U0001F514 Quorvel - "));
    EXPECT_NE(notification.find("\u274C " + walk.failure + "Can't find Thunar's windows: no session bus"), std::string::npos)
        << notification;
    EXPECT_NE(notification.find("Thunar"), std::string::npos) << notification;
    // The log does name the script's line ("Error on line", checked below); the person is not
    // shown it.
    EXPECT_EQ(notification.find(" line "), std::string::npos) << notification;

    menu = typeAndWaitFor("", walk.menuPrompt);
    ASSERT_TRUE(menu);
    auto about = typeAndWaitFor(numberOf(*menu, walk.about), walk.pressEnter);
    ASSERT_TRUE(about);
    EXPECT_NE(about->find("Alt+Super+1 "), std::string::npos) << *about;
    EXPECT_NE(about->find("Thunar"), std::string::npos) << *about;
    type("");

    // The scrollback reaches back to the start, so this one check covers the menus, submenus,
    // setup dialogue, notification and About text together.
    const std::string everything = screen();
    EXPECT_FALSE(namesAMac(everything)) << everything;

    // The log keeps its own lines, the Mac's key symbols and Finder's name with them.
    const std::string log = readFile(path(".local/state/quorvel/quorvel.log"));
    for (const std::string line : {"] Finder: Xfce, Thunar's windows and xfdesktop's desktop (--finder xfce)",
                                   "] HotKeyManager: Global hotkey \u2325\u2318G registered successfully\n",
                                   "] Aligning active window\n", "] \u274C The script stopped: Error on line ",
                                   "] \u274C NSUserAppleScriptTask error: Can't find Thunar's windows: no session bus",
                                   "] Initial Finder windows: []\n"}) {
        // An EXPECT, so one run lists every line that is absent. The order of the lines in the log
        // is not checked.
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

// The name generator knows two cases, empty language or not. A third language needs a name of its
// own there, since GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(
    Languages, TerminalOnARealDesktop,
    ::testing::Values(
        RealDesktopWalk{"C.UTF-8", "", "Choose a number (q closes):", "Choose a button by its number",
                        "Press Enter:", "Align Active Window", "Continue", "About Quorvel",
                        "Allow Quorvel to Drive Thunar", "The icons could not be aligned: "},
        RealDesktopWalk{"fr_FR.UTF-8", "fr", "Choisissez un num\u00E9ro (q ferme) :",
                        "Choisissez un bouton par son num\u00E9ro", "Appuyez sur Entr\u00E9e :",
                        "Aligner la fen\u00EAtre active", "Continuer", "\u00C0 propos de Quorvel",
                        "Autoriser Quorvel \u00E0 piloter Thunar", "Les ic\u00F4nes n'ont pas pu \u00EAtre align\u00E9es : "}),
    [](const auto& info) { return info.param.language.empty() ? std::string("English") : std::string("French"); });

TEST_F(TerminalEndToEnd, TheTerminalsOwnTextsFollowLanguageAsGettextDoes) {
    // LANGUAGE is a list of preferences that gettext puts before LC_ALL, so French comes first
    // here although the locale is English.
    start("", "en_US.UTF-8", "fr:en");
    ASSERT_TRUE(waitFor("Entr\u00E9e : menu"));
    type("");
    const auto menu = waitFor("Choisissez un num\u00E9ro (q ferme) :");
    ASSERT_TRUE(menu);
    EXPECT_NE(menu->find("Quitter Quorvel"), std::string::npos) << *menu;
}

}  // namespace
}  // namespace quorvel::integration
