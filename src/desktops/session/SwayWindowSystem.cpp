#include "desktops/session/SwayWindowSystem.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "desktops/session/SwayTree.h"

namespace quorvel::session {
namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicLength = sizeof kMagic - 1;
constexpr std::size_t kHeaderLength = kMagicLength + 8;
// sway answers get_tree in milliseconds; a compositor that hangs must not hold an alignment up.
constexpr long kAnswerWithinSeconds = 2;

PlatformError error(const std::string& socketPath, const std::string& why) {
    return PlatformError::withMessage("Can't read sway's windows (" + socketPath + "): " + why);
}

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
        if (got <= 0) return false;
        data += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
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

Expected<std::string> swayRequest(const std::string& socketPath, std::uint32_t type, const std::string& payload) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return error(socketPath, "no such socket");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    Socket socket;
    if (socket.fd() < 0) return error(socketPath, std::strerror(errno));
    const timeval limit{kAnswerWithinSeconds, 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return error(socketPath, std::strerror(errno));
    }
    char header[kHeaderLength];
    std::memcpy(header, kMagic, kMagicLength);
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::memcpy(header + kMagicLength, &length, 4);
    std::memcpy(header + kMagicLength + 4, &type, 4);
    if (!sendAll(socket.fd(), header, sizeof header) || !sendAll(socket.fd(), payload.data(), payload.size())) {
        return error(socketPath, "the request could not be sent");
    }
    char reply[kHeaderLength];
    if (!receiveAll(socket.fd(), reply, sizeof reply) || std::memcmp(reply, kMagic, kMagicLength) != 0) {
        return error(socketPath, "no answer");
    }
    std::uint32_t replyLength = 0;
    std::memcpy(&replyLength, reply + kMagicLength, 4);
    // A window tree is a few hundred kilobytes at most; a length past this is no tree of sway's.
    constexpr std::uint32_t kLongestAnswer = 64u << 20;
    if (replyLength > kLongestAnswer) return error(socketPath, "an answer too long to be a window tree");
    std::string body(replyLength, '\0');
    if (!receiveAll(socket.fd(), body.data(), body.size())) return error(socketPath, "the answer was cut short");
    return body;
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

Expected<std::vector<X11Window>> SwayWindowSystem::windowsTopFirst() {
    auto tree = readTree(socketPath_);
    if (!tree) return tree.error();
    return tree->mostRecentFirst;
}

Expected<std::uint32_t> SwayWindowSystem::activeWindow() {
    auto tree = readTree(socketPath_);
    if (!tree) return tree.error();
    return tree->focused;
}

Expected<int> SwayWindowSystem::screenHeight() {
    auto tree = readTree(socketPath_);
    if (!tree) return tree.error();
    return tree->outputHeight;
}

}  // namespace quorvel::session
