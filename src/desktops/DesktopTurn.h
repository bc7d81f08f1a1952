#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "finder/Interpreter.h"
#include "platform/PlatformError.h"

namespace quorvel::desktops {

// This user's turn at driving the real desktop, shared by every program of
// ours (quorvel's scripts, `quorvel-finder run`): an advisory lock (flock) on
// one file, held while a script runs against the desktop and let go when it
// ends, also when the program dies. Who holds it writes its name and process
// id into the file, so that one who waits too long can say for whom.
class DesktopTurn {
public:
    // Long enough for an alignment of every window; a run still holding the
    // desktop after this long is stuck (stopped with Ctrl-Z, or waiting on a
    // program that does not answer).
    static constexpr std::chrono::milliseconds kLongestWait{30000};
    // How often the lock is tried again meanwhile.
    static constexpr std::chrono::milliseconds kRetryEvery{10};

    using Wait = std::function<void(std::chrono::milliseconds)>;
    struct Options {
        std::string lockPath;
        std::string holder;  // the program's name, as the other one will read it
        std::chrono::milliseconds longestWait = kLongestWait;
        std::chrono::milliseconds retryEvery = kRetryEvery;
        Wait wait;  // sleeps on the calling thread when empty
        // Told once, when the turn is someone else's and this one waits.
        std::function<void(const std::string& holder)> waiting = {};
    };

    // Takes the turn, waiting for it at most `longestWait`; the calling thread
    // waits (never the main one: scripts are taken from their worker thread).
    static Expected<std::unique_ptr<DesktopTurn>> take(const Options& options);
    ~DesktopTurn();
    DesktopTurn(const DesktopTurn&) = delete;
    DesktopTurn& operator=(const DesktopTurn&) = delete;

    // $XDG_RUNTIME_DIR/quorvel/desktop.lock; quorvel's state folder without a runtime folder.
    static std::string defaultLockPath();

private:
    explicit DesktopTurn(int fd) : fd_(fd) {}
    int fd_;
};

// Opens each script's host only once the desktop is this program's turn, and
// holds the turn until the host is let go.
finder::ScriptHostFactory takingTurns(finder::ScriptHostFactory open, DesktopTurn::Options options);

}  // namespace quorvel::desktops
