/*
 * Runs the accessibility reader as a child process and exchanges lines of text with it over a
 * socket pair. ask starts the reader when there is none, sends one line and collects reply lines
 * until "ok" or "error". A reader that ends is replaced and asked once more; one that is too slow
 * is killed and the request fails. The process id, socket and unread bytes belong together: start
 * sets them, stop clears them, and lock_ is held around both except in the destructor.
 */
#include "desktops/session/ReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "desktops/session/ReaderProtocol.h"

extern char** environ;

namespace quorvel::session {
namespace {

constexpr const char* kReader = "quorvel-atspi";

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// For /opt/q/bin/q this tries /opt/q/bin/quorvel-atspi, then /opt/q/quorvel-atspi. The bare name
// is the last resort, which posix_spawnp looks up in PATH.
std::string besideThisProgram() {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return kReader;
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/'));
    for (const std::string& candidate :
         {folder + "/" + kReader, folder.substr(0, folder.find_last_of('/')) + "/" + kReader}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return kReader;
}

// 10000 ms reads "10 seconds", 1500 ms stays "1500 ms".
std::string seconds(std::chrono::milliseconds bound) {
    const auto count = bound.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " seconds" : std::to_string(count) + " ms";
}

}  // namespace

ReaderProcess::ReaderProcess(std::string program, Log log) : program_(std::move(program)), log_(std::move(log)) {}

ReaderProcess::~ReaderProcess() {
    // The warming thread uses this object and may start a reader, so it has to finish before the
    // reader is stopped. Destroying a joinable std::thread would also end the program.
    if (warming_.joinable()) warming_.join();
    stop();
}

void ReaderProcess::warm(std::function<std::vector<std::string>()> request, std::chrono::milliseconds bound) {
    std::lock_guard guard(lock_);
    if (warming_.joinable()) return;  // warmed once; later reads keep it warm
    warming_ = std::thread([this, request = std::move(request), bound] {
        {
            // Held for the start alone: request may take its time, and ask takes the lock itself.
            std::lock_guard started(lock_);
            if (pid_ < 0 && start()) return;  // the first read starts it again and says why it can't
        }
        const std::vector<std::string> first = request ? request() : std::vector<std::string>{};
        // The answer is dropped; the point is that the reader has done its first work before
        // someone waits for it.
        if (!first.empty()) (void)ask(first, bound);
    });
}

const std::shared_ptr<ReaderProcess>& ReaderProcess::shared() {
    // Never destroyed: a script thread may still be asking while the program exits. The reader
    // ends by itself when its socket closes with this process.
    static const auto* reader = new std::shared_ptr<ReaderProcess>(std::make_shared<ReaderProcess>(besideThisProgram()));
    return *reader;
}

void ReaderProcess::setLog(Log log) {
    std::lock_guard guard(lock_);
    log_ = std::move(log);
}

pid_t ReaderProcess::processId() {
    std::lock_guard guard(lock_);
    return pid_;
}

// ask calls this with lock_ held, so other callers wait while the log runs.
void ReaderProcess::say(const std::string& line) {
    if (log_) log_(line);
}

// Needs lock_ held and no reader running. The members change only on success, so after a failure
// pid_ is still -1 and the next ask tries again.
std::optional<PlatformError> ReaderProcess::start() {
    int ends[2];
    // Close-on-exec keeps both ends out of other programs started from here. The copies made by
    // dup2 lose that flag, so the reader keeps its standard input and output.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return error("Can't read the accessibility bus (" + program_ + "): " + std::strerror(errno));
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
    // The caller's thread may block signals or ignore SIGPIPE; the reader starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags the signal mask and defaults set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string serve = "serve";
    char* argv[] = {program_.data(), serve.data(), nullptr};
    pid_t pid = -1;
    // The error comes back as the result, not in errno, hence strerror(failed) below.
    const int failed = ::posix_spawnp(&pid, program_.c_str(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return error("Can't read the accessibility bus (" + program_ + "): " + std::strerror(failed));
    }
    pid_ = pid;
    socket_ = ends[0];
    // Bytes of an earlier reader must not be taken for this one's answer.
    unread_.clear();
    return std::nullopt;
}

// Only the reader this object started, by its process id.
void ReaderProcess::stop() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    // The check matters: kill with -1 would signal every process this user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Collects the killed process so it doesn't stay a zombie; a wait broken off by a signal
        // is repeated.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    unread_.clear();
}

Expected<std::vector<std::vector<std::string>>> ReaderProcess::ask(const std::vector<std::string>& request,
                                                                   std::chrono::milliseconds bound) {
    // Held until the answer is complete, so requests go one at a time and reply lines can't mix.
    std::lock_guard guard(lock_);
    const std::string line = joinFields(request) + "\n";
    for (int attempt = 0;; ++attempt) {
        if (pid_ < 0) {
            if (auto failed = start()) return *failed;
        }
        // Each attempt gets the full bound, so a retried request may take up to about twice as
        // long.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // MSG_NOSIGNAL turns writing to a dead reader into an error instead of a SIGPIPE that
        // could end this program. A line sent only in part counts as a stopped reader too.
        bool ended = ::send(socket_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size());
        std::vector<std::vector<std::string>> lines;
        while (!ended) {
            // A read may bring several lines or part of one: "a\nb" yields the line "a" and leaves
            // "b" until its line break arrives.
            for (std::size_t end; (end = unread_.find('\n')) != std::string::npos;) {
                std::vector<std::string> fields = splitFields(std::string_view(unread_).substr(0, end));
                unread_.erase(0, end + 1);
                if (fields.size() == 1 && fields[0] == "ok") return lines;
                if (fields[0] == "error") return error(fields.size() > 1 ? fields[1] : "The accessibility bus did not answer.");
                lines.push_back(std::move(fields));
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wanted{socket_, POLLIN, 0};
            // Never below 0, because poll takes a negative time as waiting forever.
            const int ready = ::poll(&wanted, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (ready < 0 && errno == EINTR) continue;
            // A late answer could be mistaken for the next request's, so this reader is given up.
            // The request isn't repeated, as that could double the wait.
            if (ready == 0) {
                stop();
                say(std::string(kReader) + " did not answer within " + seconds(bound) +
                    ", so it was stopped and a fresh one started");
                if (auto failed = start()) say(failed->localizedDescription);
                return error("The accessibility bus did not answer within " + seconds(bound) + ".");
            }
            char buffer[4096];
            const ssize_t got = ready < 0 ? -1 : ::recv(socket_, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) continue;
            // Zero bytes mean the reader closed its end; that and a real error both lead to the
            // restart below.
            if (got <= 0) ended = true;
            if (got > 0) unread_.append(buffer, static_cast<std::size_t>(got));
        }
        // The reader has stopped (crashed, or was ended by someone else): a fresh one is asked once more.
        stop();
        // stop has set pid_ to -1, so another round begins with a new reader; a second one that
        // ends ends the request as well.
        if (attempt > 0) return error("The accessibility bus reader (" + program_ + ") stopped without answering.");
        say(std::string(kReader) + " had stopped; a fresh one was started");
    }
}

}  // namespace quorvel::session
