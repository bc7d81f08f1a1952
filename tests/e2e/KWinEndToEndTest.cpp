// A native Wayland Thunar in a headless KWin (kwin_wayland --virtual) with no
// X11 at all: the windows Quorvel reads come in KWin's stacking order, Quorvel
// aligns the active one and says once where the order came from, and its
// script leaves nothing behind in KWin or on disk.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Processes.h"
#include "TempHome.h"
#include "XfceSession.h"
#include "engine/FinderScripts.h"
#include "linux/LinuxBookmarks.h"
#include "linux/PlistDefaultsStore.h"

namespace quorvel::integration {
namespace {

constexpr const char* kSocket = "wayland-kwin";

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A private Wayland session in a fresh home: a session bus, KWin on a
// virtual output with no XWayland, accessibility on, and Thunar as a native
// Wayland program. kwin_wayland carries a file capability that a process in
// an unprivileged namespace may not take on: a copy without it is run.
class KWinEndToEnd : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* tool : {"kwin_wayland", "thunar", "dbus-daemon", "gdbus", "gio", "tmux"}) {
            if (runProgram({"sh", "-c", std::string("command -v ") + tool}).status != 0) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        saved_.save({"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                     "XDG_CURRENT_DESKTOP", "NO_AT_BRIDGE", "GDK_BACKEND", "QT_QPA_PLATFORM", "ASAN_OPTIONS"});
        ::unsetenv("DISPLAY");
        ::unsetenv("SWAYSOCK");
        ::unsetenv("NO_AT_BRIDGE");
        ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        ::setenv("GDK_BACKEND", "wayland", 1);
#ifdef QUORVEL_SANITIZED
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
        runtime_ = makeFolder(".runtime");
        ::chmod(runtime_.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);

        keep({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, "bus");
        std::string address;
        ASSERT_TRUE(pollUntil([&] {
            const std::string text = readFile(path("bus.out"));
            if (text.find('\n') == std::string::npos) return false;
            address = text.substr(0, text.find('\n'));
            return true;
        })) << "the session bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        const std::string kwin = path("kwin_wayland");
        ASSERT_EQ(runProgram({"sh", "-c", "cp \"$(command -v kwin_wayland)\" \"$0\"", kwin}).status, 0);
        kwinPid_ = keep({"env", "QT_QPA_PLATFORM=offscreen", kwin, "--virtual", "--no-lockscreen", "--socket", kSocket,
              "--width", "1280", "--height", "800"},
             "kwin");
        ASSERT_TRUE(pollUntil([&] {
            return std::filesystem::exists(runtime_ + "/" + kSocket) && busNameOwned("org.kde.KWin");
        })) << readFile(path("kwin.out"));
        ::setenv("WAYLAND_DISPLAY", kSocket, 1);

        // Accessibility on before Thunar starts, as Quorvel leaves it.
        ASSERT_EQ(runProgram({"gdbus", "call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus", "-m",
                              "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"})
                      .status,
                  0);
        thunarPid_ = static_cast<unsigned>(keep({"thunar", "--daemon"}, "thunar"));
        ASSERT_TRUE(pollUntil([&] { return busNameOwned("org.xfce.FileManager"); })) << readFile(path("thunar.out"));

        proj = makeFolder("Proj");
        // Names one way, sizes another: by size it is banana, cherry, apple.
        makeFile("Proj/apple.txt", std::string(1000, 'a'));
        makeFile("Proj/banana.txt", std::string(90000, 'b'));
        makeFile("Proj/cherry.txt", std::string(20000, 'c'));
        documents = makeFolder("Work/Documents");
        downloads = makeFolder("Downloads");
        // Each window opened comes on top: Downloads, Documents, Proj.
        for (const std::string* folder : {&proj, &documents, &downloads}) {
            ASSERT_TRUE(openThunarWindow(*folder)) << readFile(path("thunar.out"));
        }
    }

    void TearDown() override {
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) stopProcess(*it);
        pids_.clear();
        saved_.restore();
        TempHome::TearDown();
    }

    pid_t keep(const std::vector<std::string>& command, const std::string& name) {
        const pid_t pid = spawn(command, path(name + ".out"));
        EXPECT_NE(pid, 0) << name;
        if (pid != 0) pids_.push_back(pid);
        return pid;
    }

    static bool busNameOwned(const std::string& name) {
        return runProgram({"gdbus", "call", "--session", "-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus",
                           "-m", "org.freedesktop.DBus.NameHasOwner", name})
                   .out.find("true") != std::string::npos;
    }

    Finished kwinCall(const std::string& objectPath, const std::string& method, std::vector<std::string> arguments) {
        std::vector<std::string> command{"gdbus", "call", "--session", "-d", "org.kde.KWin", "-o", objectPath, "-m",
                                         method};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runProgram(command);
    }

    // Runs a script of the test's own in KWin, as a user's click on a window would act.
    bool runKWinScript(const std::string& text) {
        const std::string name = "e2e_" + std::to_string(++scripts_);
        const std::string file = path(name + ".js");
        std::ofstream(file) << text;
        const Finished loaded = kwinCall("/Scripting", "org.kde.kwin.Scripting.loadScript", {file, name});
        const std::string id = loaded.out.substr(loaded.out.find('(') + 1, loaded.out.find(',') - loaded.out.find('(') - 1);
        const bool ran = loaded.status == 0 && kwinCall("/" + id, "org.kde.kwin.Script.run", {}).status == 0;
        kwinCall("/Scripting", "org.kde.kwin.Scripting.unloadScript", {name});
        return ran;
    }

    // Thunar's windows, as Quorvel reads them: "ACTIVE<tab>TITLE" a line.
    std::vector<std::pair<bool, std::string>> thunarWindows() {
        std::vector<std::pair<bool, std::string>> windows;
        std::istringstream lines(runProgram({QUORVEL_ATSPI_BINARY, "windows", std::to_string(thunarPid_)}).out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
            if (fields.size() >= 7) windows.emplace_back(fields[1] == "1", fields.back());
        }
        return windows;
    }

    bool openThunarWindow(const std::string& folder) {
        const std::string title = folder.substr(folder.find_last_of('/') + 1) + " - Thunar";
        if (runProgram({"gdbus", "call", "--session", "-d", "org.xfce.FileManager", "-o", "/org/xfce/FileManager",
                        "-m", "org.xfce.FileManager.DisplayFolder", "file://" + folder, "", ""})
                .status != 0) {
            return false;
        }
        return isActive(title);
    }

    // Gives the window so titled the focus through KWin; true once Thunar says it is active.
    bool focus(const std::string& title) {
        const bool ran = runKWinScript("var list = workspace.clientList();\n"
                                       "for (var i = 0; i < list.length; i++) {\n"
                                       "    if (list[i].caption == \"" + title + "\") workspace.activeClient = list[i];\n"
                                       "}\n");
        return ran && isActive(title);
    }

    bool isActive(const std::string& title) {
        return pollUntil([&] {
            for (const auto& [active, shown] : thunarWindows()) {
                if (active && shown == title) return true;
            }
            return false;
        });
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "xfce", "run", file});
    }

    // The numbered objects KWin keeps for loaded scripts.
    std::size_t scriptsLoaded() {
        const std::string tree = runProgram({"gdbus", "introspect", "--session", "-d", "org.kde.KWin", "-o", "/"}).out;
        std::size_t n = 0;
        for (char digit = '0'; digit <= '9'; ++digit) n += count(tree, std::string("node ") + digit);
        return n;
    }

    std::string runtime_;
    pid_t kwinPid_ = 0;
    unsigned thunarPid_ = 0;
    std::string proj;
    std::string documents;
    std::string downloads;

private:
    std::vector<pid_t> pids_;
    SavedEnvironment saved_;
    int scripts_ = 0;
};

TEST_F(KWinEndToEnd, QuorvelReadsThunarsWindowsInKWinsStackingOrder) {
    // The record of active windows would put the active one first and the
    // rest in Thunar's own order (Proj, Documents, Downloads); KWin's stack differs.
    Finished paths = runScript(FinderScripts::windowPathsScript());
    ASSERT_EQ(paths.status, 0) << paths.out;
    EXPECT_EQ(scriptAnswer(paths.out), downloads + "/|||" + documents + "/|||" + proj + "/") << paths.out;

    ASSERT_TRUE(focus("Proj - Thunar"));
    paths = runScript(FinderScripts::windowPathsScript());
    ASSERT_EQ(paths.status, 0) << paths.out;
    EXPECT_EQ(scriptAnswer(paths.out), proj + "/|||" + downloads + "/|||" + documents + "/") << paths.out;
}

TEST_F(KWinEndToEnd, QuorvelsScriptIsUnloadedAndItsFileRemovedAfterEachRead) {
    const std::size_t before = scriptsLoaded();
    for (int read = 0; read < 3; ++read) {
        const Finished paths = runScript(FinderScripts::windowPathsScript());
        ASSERT_EQ(paths.status, 0) << paths.out;
    }
    EXPECT_EQ(scriptsLoaded(), before);
    for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
        EXPECT_EQ(entry.path().filename().string().rfind("quorvel-kwin-", 0), std::string::npos) << entry.path();
    }
}

TEST_F(KWinEndToEnd, AKWinThatDoesNotAnswerIsLeftForTheRecordAndKeepsNoScriptOnceItResumes) {
    const std::size_t before = scriptsLoaded();
    ASSERT_EQ(::kill(kwinPid_, SIGSTOP), 0);
    const Finished paths = runScript(FinderScripts::windowPathsScript());
    ::kill(kwinPid_, SIGCONT);
    // Every window is still read, in the record's order (the active one first, then Thunar's own).
    ASSERT_EQ(paths.status, 0) << paths.out;
    EXPECT_EQ(scriptAnswer(paths.out), downloads + "/|||" + proj + "/|||" + documents + "/") << paths.out;
    // KWin takes the calls it missed in their order: the script it loads late, it unloads.
    EXPECT_TRUE(pollUntil([&] { return scriptsLoaded() == before; })) << scriptsLoaded();
}

// Quorvel in a terminal, as a user who went through the setup and sorts by
// size left it; quit at the end of the test.
class KWinQuorvel : public KWinEndToEnd {
protected:
    void startQuorvel(bool alignOpenedFolders) {
        const std::string scripts = makeFolder(".local/share/quorvel/Application Scripts");
        {
            PlistDefaultsStore defaults(PlistDefaultsStore::defaultPath(), nullptr);
            auto bookmark = LinuxBookmarks().createBookmark(scripts, 0);
            ASSERT_TRUE(bookmark);
            defaults.setObject(DefaultsValue(*bookmark), "scriptsFolderBookmark");
            defaults.setBool(alignOpenedFolders, "autoAlignOnFolderOpen");
            defaults.setObject(DefaultsValue(std::string("size")), "sortType");
        }
        const Finished started =
            runProgram({"tmux", "-S", tmux(), "-f", "/dev/null", "new-session", "-d", "-s", "q", "-x", "120", "-y",
                        "40", QUORVEL_BINARY, "--terminal", "--finder", "xfce"});
        ASSERT_EQ(started.status, 0) << started.out;
        ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("Quorvel ready!") != std::string::npos; }))
            << readFile(log());
    }
    void TearDown() override {
        if (!IsSkipped()) {
            runProgram({QUORVEL_BINARY, "quit"});
            runProgram({"tmux", "-S", tmux(), "kill-server"});
        }
        KWinEndToEnd::TearDown();
    }
    std::string log() const { return path(".local/state/quorvel/quorvel.log"); }
    std::string tmux() const { return path(".tmux"); }

    std::string sortColumn(const std::string& folder) {
        const std::string out = runProgram({"gio", "info", "-a", "metadata::thunar-sort-column", folder}).out;
        const auto at = out.find("metadata::thunar-sort-column: ");
        return at == std::string::npos ? "" : out.substr(at + 30, out.find('\n', at) - at - 30);
    }
};

TEST_F(KWinQuorvel, QuorvelAlignsTheActiveWindowAndSaysOnceWhereTheOrderCameFrom) {
    startQuorvel(false);
    const std::string log = this->log();
    ASSERT_TRUE(focus("Proj - Thunar"));

    for (int press = 0; press < 2; ++press) {
        ASSERT_EQ(runProgram({QUORVEL_BINARY, "align", "window"}).status, 0);
        ASSERT_TRUE(pollUntil([&] {
            return count(readFile(log), "Aligning active window") == static_cast<std::size_t>(press + 1);
        }));
    }
    EXPECT_TRUE(pollUntil([&] { return sortColumn(proj) == "THUNAR_COLUMN_SIZE"; })) << readFile(log);
    // The focus did not move.
    EXPECT_TRUE(isActive("Proj - Thunar"));
    EXPECT_EQ(count(readFile(log), "Window order: KWin's stacking order (its scripting interface, org.kde.KWin)"), 1u)
        << readFile(log);
}

// The folder-open monitor reads Thunar's windows only while KWin says a
// Thunar window is the active one; a folder opened then is aligned.
TEST_F(KWinQuorvel, AFolderOpenedWhileThunarIsInFrontIsAligned) {
    startQuorvel(true);
    ASSERT_TRUE(pollUntil([&] { return readFile(log()).find("Folder open monitor started") != std::string::npos; }))
        << readFile(log());
    const std::string music = makeFolder("Music");
    ASSERT_TRUE(openThunarWindow(music));
    EXPECT_TRUE(pollUntil([&] { return sortColumn(music) == "THUNAR_COLUMN_SIZE"; }, std::chrono::seconds(30)))
        << readFile(log());
}

TEST_F(KWinEndToEnd, TheFollowerSaysWhichThunarWindowBecomesActiveAndWhichWasLeft) {
    keep({QUORVEL_ACTIVATIONS_BINARY, "--deactivations"}, "activations");
    ASSERT_TRUE(pollUntil([&] { return readFile(path("activations.out")).find("ready\n") != std::string::npos; }))
        << readFile(path("activations.out"));

    ASSERT_TRUE(focus("Proj - Thunar"));

    const std::string thunar = std::to_string(thunarPid_);
    EXPECT_TRUE(pollUntil([&] {
        const std::string said = readFile(path("activations.out"));
        return said.find("\n-" + thunar + "\tDownloads - Thunar\n") != std::string::npos &&
               said.find("\n" + thunar + "\tProj - Thunar\n") != std::string::npos;
    })) << readFile(path("activations.out"));
}

}  // namespace
}  // namespace quorvel::integration
