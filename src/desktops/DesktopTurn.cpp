#include "desktops/DesktopTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "xdg/XdgPaths.h"

namespace quorvel::desktops {
namespace {

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// "quorvel-finder (process 1234)", from what the holder wrote; "another program" when it wrote nothing yet.
std::string holderOf(int fd) {
    char text[256] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string line(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    line = line.substr(0, line.find('\n'));
    const std::size_t space = line.rfind(' ');
    if (space == std::string::npos || space == 0) return "another program";
    return line.substr(0, space) + " (process " + line.substr(space + 1) + ")";
}

std::string seconds(std::chrono::milliseconds bound) {
    const auto count = bound.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " seconds" : std::to_string(count) + " ms";
}

// A script's host with the turn held for as long as the host lives.
class TurnHoldingHost final : public finder::ScriptHost {
public:
    TurnHoldingHost(std::unique_ptr<DesktopTurn> turn, std::unique_ptr<finder::ScriptHost> inner)
        : turn_(std::move(turn)), inner_(std::move(inner)) {}

    finder::FinderDictionary& finder() override { return inner_->finder(); }
    // The turn is kept through a delay: the script's steps are one change.
    std::optional<std::string> delay(double seconds) override { return inner_->delay(seconds); }

private:
    std::unique_ptr<DesktopTurn> turn_;  // let go after the host
    std::unique_ptr<finder::ScriptHost> inner_;
};

}  // namespace

std::string DesktopTurn::defaultLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative runtime folder is ignored, as the XDG rules say.
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/quorvel/desktop.lock";
    return xdg::stateDirectory() + "/desktop.lock";
}

Expected<std::unique_ptr<DesktopTurn>> DesktopTurn::take(const Options& options) {
    const std::string folder = options.lockPath.substr(0, options.lockPath.rfind('/'));
    if (!folder.empty()) {
        if (auto failed = xdg::createPrivateDirectories(folder)) return *failed;
    }
    const int fd = ::open(options.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return error("Can't open " + options.lockPath + ": " + std::strerror(errno));
    const auto retry = std::max(options.retryEvery, std::chrono::milliseconds(1));
    // The time waited is counted in tries, so a wait that is no real sleep (a test's) keeps the bound too.
    const long long mostTries = options.longestWait / retry;
    bool told = false;
    for (long long tries = 0;; ++tries) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return error("Can't lock " + options.lockPath + ": " + why);
        }
        if (tries >= mostTries) {
            const std::string holder = holderOf(fd);
            ::close(fd);
            return error("The desktop is busy: " + holder + " has been driving it for more than " +
                         seconds(options.longestWait) + ", so this script was not run (" + options.lockPath + ").");
        }
        if (!told && options.waiting) options.waiting(holderOf(fd));
        told = true;
        if (options.wait) {
            options.wait(retry);
        } else {
            std::this_thread::sleep_for(retry);
        }
    }
    const std::string line = options.holder + " " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, line.data(), line.size(), 0) < 0) {
        // Only the message of one who waits too long reads it.
    }
    return std::unique_ptr<DesktopTurn>(new DesktopTurn(fd));
}

DesktopTurn::~DesktopTurn() {
    // Closing the file lets go of the lock; what it says of the holder is left for the next one to replace.
    ::close(fd_);
}

finder::ScriptHostFactory takingTurns(finder::ScriptHostFactory open, DesktopTurn::Options options) {
    if (!open) return open;
    return [open = std::move(open), options = std::move(options)]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
        auto turn = DesktopTurn::take(options);
        if (!turn) return turn.error();
        auto host = open();
        if (!host) return host.error();  // the turn goes with it
        return std::unique_ptr<finder::ScriptHost>(std::make_unique<TurnHoldingHost>(std::move(*turn), std::move(*host)));
    };
}

}  // namespace quorvel::desktops
