/*
 * Talks to sway over its IPC socket and keeps the last window tree for as long as it holds. Each
 * request made through swayRequest has a connection of its own, while a second, lasting connection
 * carries change events. All three public questions go through tree(), which under the lock drains
 * those events, returns the kept tree if none came, and otherwise reads a new one. A tree is kept
 * only while the subscription is open.
 */
#include "desktops/session/SwayWindowSystem.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktops/session/JsonValue.h"

namespace quorvel::session {
namespace {

constexpr char kMagic[] = "i3-ipc";
// sizeof counts the terminating zero, which is not sent: 7 - 1 leaves 6 bytes of magic, and the
// two 4-byte numbers make a header of 14.
constexpr std::size_t kMagicLength = sizeof kMagic - 1;
constexpr std::size_t kHeaderLength = kMagicLength + 8;
// sway answers get_tree in milliseconds; a compositor that hangs must not hold an alignment up.
constexpr long kAnswerWithinSeconds = 2;

PlatformError error(const std::string& socketPath, const std::string& why) {
    return PlatformError::withMessage("Can't read sway's windows (" + socketPath + "): " + why);
}

// send may take only part of the data, so it is repeated from where it stopped. MSG_NOSIGNAL turns
// a closed peer into an error return instead of a SIGPIPE that would end the program. A length of
// 0, as with the empty get_tree payload, succeeds without a call.
bool sendAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t got = ::recv(fd, data, length, 0);
        // 0 means the peer closed the connection, and a negative value includes the receive
        // timeout; either way the message is incomplete.
        if (got <= 0) return false;
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

// Owns a descriptor and closes it on every way out of the scope. It may hold -1, so a failed
// connection can be wrapped before it is checked.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

namespace {

// A connection to sway's socket, bounded in both directions; -1 and `why` when none.
int connectSway(const std::string& socketPath, std::string& why) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the copy below also writes the
    // terminating zero.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        why = "no such socket";
        return -1;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    // Set before connecting, so that the send limit bounds connect as well. The limit holds for
    // each call, not for a whole exchange.
    const timeval limit{kAnswerWithinSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The reason is taken before close, which may overwrite errno.
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// One message sent and its reply's payload read, on a connection already made.
Expected<std::string> exchange(int fd, const std::string& socketPath, std::uint32_t type, const std::string& payload) {
    // The length goes into bytes 6 to 9 and the type into bytes 10 to 13. They are copied with
    // memcpy since offset 6 is not aligned for a 32-bit value. The descriptor stays open here; the
    // caller owns it.
    char header[kHeaderLength];
    std::memcpy(header, kMagic, kMagicLength);
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header + kMagicLength, &length, 4);
    std::memcpy(header + kMagicLength + 4, &type, 4);
    if (!sendAll(fd, header, sizeof header) || !sendAll(fd, payload.data(), payload.size())) {
        return error(socketPath, "the request could not be sent");
    }
    char reply[kHeaderLength];
    if (!receiveAll(fd, reply, sizeof reply) || std::memcmp(reply, kMagic, kMagicLength) != 0) {
        return error(socketPath, "no answer");
    }
    std::uint32_t replyLength = 0;
    std::memcpy(&replyLength, reply + kMagicLength, 4);
    // A window tree is a few hundred kilobytes at most; a length past this is no tree of sway's.
    constexpr std::uint32_t kLongestAnswer = 64u << 20;
    // Checked before the buffer is made, so that a nonsensical length can't ask for gigabytes of
    // memory.
    if (replyLength > kLongestAnswer) return error(socketPath, "an answer too long to be a window tree");
    std::string body(replyLength, '\0');
    if (!receiveAll(fd, body.data(), body.size())) return error(socketPath, "the answer was cut short");
    return body;
}

}  // namespace

Expected<std::string> swayRequest(const std::string& socketPath, std::uint32_t type, const std::string& payload) {
    std::string why;
    Socket socket(connectSway(socketPath, why));
    if (socket.fd() < 0) return error(socketPath, why);
    return exchange(socket.fd(), socketPath, type, payload);
}

namespace {

Expected<SwayWindows> readTree(const std::string& socketPath) {
    auto answer = swayRequest(socketPath, kSwayGetTree, "");
    if (!answer) return answer.error();
    auto windows = swayWindows(*answer);
    if (!windows) return error(socketPath, "its answer is not a window tree");
    return *windows;
}

}  // namespace

SwayWindowSystem::~SwayWindowSystem() { unsubscribe(); }

// The kept tree goes with the connection: without events nobody would notice that it had gone
// stale. Calling this twice does no harm, as events_ is back at -1.
void SwayWindowSystem::unsubscribe() {
    if (events_ >= 0) ::close(events_);
    events_ = -1;
    kept_.reset();
}

// Subscribed before the tree is read, so that no change after the read goes unheard.
void SwayWindowSystem::subscribe() {
    std::string why;
    const int fd = connectSway(socketPath_, why);
    if (fd < 0) return;
    auto answer = exchange(fd, socketPath_, kSwaySubscribe, R"(["window","workspace","output"])");
    const auto said = answer ? parseJson(*answer) : std::nullopt;
    const JsonValue* success = said ? said->member("success") : nullptr;
    // Anything but an explicit true counts as a refusal. events_ then stays -1, so the next
    // question tries to subscribe again and meanwhile reads the tree itself.
    if (success == nullptr || success->kind != JsonValue::Kind::boolean || !success->boolean) {
        ::close(fd);
        return;
    }
    events_ = fd;
}

// Whatever came on the subscription since the tree was read is a change: the
// events are read off and not looked into.
bool SwayWindowSystem::keptTreeHolds() {
    // Called with lock_ held, as it may change both events_ and kept_.
    if (events_ < 0 || !kept_) return false;
    bool changed = false;
    char buffer[4096];
    for (;;) {
        // MSG_DONTWAIT overrides the socket's receive timeout, so a quiet subscription costs no
        // wait. Reading goes on until the queue is empty; events left behind would discard the
        // next tree as well.
        const ssize_t got = ::recv(events_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            changed = true;
            continue;
        }
        // Nothing more is waiting and the connection is still up, which is the one way out of the
        // loop that can leave the kept tree in use.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0 && errno == EINTR) continue;
        unsubscribe();  // sway has gone, or the connection broke: each question reads the tree again
        return false;
    }
    if (changed) kept_.reset();
    return !changed;
}

// The lock is held through the read, so threads asking together wait for one read and then share
// its result. keptTreeHolds may just have closed a broken subscription, in which case a new one is
// tried in the same call.
Expected<SwayWindows> SwayWindowSystem::tree() {
    std::lock_guard guard(lock_);
    if (keptTreeHolds()) return *kept_;
    if (events_ < 0) subscribe();
    auto read = readTree(socketPath_);
    if (!read) return read.error();
    // Without a subscription the result is returned but not kept, since no event could ever mark
    // it as outdated.
    if (events_ >= 0) kept_ = *read;
    return read;
}

Expected<std::vector<X11Window>> SwayWindowSystem::windowsTopFirst() {
    auto windows = tree();
    if (!windows) return windows.error();
    return windows->mostRecentFirst;
}

Expected<std::uint32_t> SwayWindowSystem::activeWindow() {
    auto windows = tree();
    if (!windows) return windows.error();
    return windows->focused;
}

// Height of the output focused most recently, or 0 when the tree held no output with a height.
Expected<int> SwayWindowSystem::screenHeight() {
    auto windows = tree();
    if (!windows) return windows.error();
    return windows->outputHeight;
}

}  // namespace quorvel::session
