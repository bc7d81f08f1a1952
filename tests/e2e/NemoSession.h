#pragma once

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

#include "XfceSession.h"

namespace quorvel::integration {

// A private Cinnamon session: nemo-desktop drawing the desktop, Nemo's
// windows opened as the test needs them.
class NemoSession : public PrivateSession {
protected:
    void SetUp() override {
        startSession("X-Cinnamon", {"nemo", "nemo-desktop", "gsettings"});
        if (IsSkipped() || HasFatalFailure()) return;
        // As root Nemo runs only when told to; the user's title setting as a first run leaves it.
        ASSERT_EQ(runProgram({"gsettings", "set", "org.nemo.preferences", "treat-root-as-normal", "true"}).status, 0);
        ASSERT_EQ(runProgram({"gsettings", "set", "org.nemo.preferences", "show-full-path-titles", "false"}).status, 0);
        keep({"nemo-desktop"}, "nemo-desktop");
        ASSERT_TRUE(pollUntil([&] { return busNameOwned("org.NemoDesktop"); })) << readFile(path("nemo-desktop.out"));
    }

    void TearDown() override {
        // What a restart or the bus started is not our child: end it by its id.
        for (const char* name : {"org.NemoDesktop", "org.Nemo"}) {
            const pid_t pid = ownerOf(name);
            if (pid > 0 && std::find(pids_.begin(), pids_.end(), pid) == pids_.end()) {
                ::kill(pid, SIGCONT);
                ::kill(pid, SIGTERM);
            }
        }
        PrivateSession::TearDown();
    }

    // The process that owns the bus name, or 0.
    pid_t ownerOf(const std::string& name) {
        const std::string reply = gdbus({"-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                                         "org.freedesktop.DBus.GetConnectionUnixProcessID", name})
                                      .out;
        std::smatch match;
        if (!std::regex_search(reply, match, std::regex(R"(\(uint32 (\d+),\))"))) return 0;
        return static_cast<pid_t>(std::stol(match[1]));
    }

    Finished runScript(const std::string& script) {
        const std::string file = path("script.applescript");
        std::ofstream(file) << script;
        return runProgram({QUORVEL_FINDER_BINARY, "--finder", "nemo", "run", file});
    }

    // The id of the visible window with exactly that title, or "".
    std::string windowTitled(const std::string& title) {
        const Finished found = runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
        if (found.status != 0 || found.out.empty()) return "";
        return found.out.substr(0, found.out.find('\n'));
    }

    // Opens a Nemo window on the folder; its id once it shows ("" when it does not).
    std::string openNemoWindow(const std::string& folder) {
        const std::string title = folder.substr(folder.find_last_of('/') + 1);
        const std::string before = visibleWindows(title);
        keep({"nemo", "--no-desktop", folder}, "nemo-" + std::to_string(pids_.size()));
        return newWindow(title, before).value_or("");
    }
};

}  // namespace quorvel::integration
