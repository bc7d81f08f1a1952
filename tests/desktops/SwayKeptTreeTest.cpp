// sway's tree read once for as long as sway reports no change: a stand-in
// for sway's socket that answers get_tree and subscriptions, counts the
// reads, and sends an event when the test says so.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktops/session/SwayWindowSystem.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::session {
namespace {

// The values askAll expects come from here: one window, id 8 focused, and an output 800 high.
// Change them together.
constexpr const char* kTree = R"({"id": 1, "type": "root", "focus": [3], "nodes": [
  {"id": 3, "type": "output", "name": "HEADLESS-1", "focus": [4], "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
   "nodes": [{"id": 4, "type": "workspace", "name": "1", "focus": [8], "floating_nodes": [],
     "nodes": [{"id": 8, "type": "con", "name": "Proj - Thunar", "app_id": "thunar", "pid": 300, "focused": true,
                "nodes": [], "floating_nodes": [], "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}}]}]}]})";

// A message is the six-byte magic, the payload's length and the type in the machine's own byte
// order, then the payload. That makes the 14-byte header that answer reads: 6 + 4 + 4.
std::string message(std::uint32_t type, const std::string& payload) {
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string out = "i3-ipc";
    out.append(reinterpret_cast<const char*>(&length), 4).append(reinterpret_cast<const char*>(&type), 4);
    return out + payload;
}

class FakeSway : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        socketPath = path("sway-ipc.sock");
        listening_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Listening starts before the test's body runs, so a client can connect even if the thread
        // has not reached accept yet.
        ASSERT_EQ(::listen(listening_, 8), 0);
        ASSERT_EQ(::pipe(stop_), 0);
        server_ = std::thread([this] { serve(); });
    }
    void TearDown() override {
        (void)!::write(stop_[1], "x", 1);
        // The byte in the pipe wakes the poll and ends the thread. Descriptors are closed only
        // after the join, since the thread may still be using them until then.
        server_.join();
        for (int fd : {listening_, stop_[0], stop_[1]}) ::close(fd);
        for (int fd : clients_) ::close(fd);
        TempHome::TearDown();
    }

    // A window event on every subscription, as sway sends one when a window is focused or retitled.
    void windowChanged() {
        std::lock_guard guard(lock_);
        const std::string event = message(0x80000003u, R"({"change": "focus"})");
        // MSG_NOSIGNAL keeps a client that has gone from ending the test program with SIGPIPE.
        for (int fd : subscribers_) (void)!::send(fd, event.data(), event.size(), MSG_NOSIGNAL);
    }
    // sway going away for its subscribers: the connections close.
    void subscriptionsEnd() {
        std::lock_guard guard(lock_);
        // Shut down, not closed: the descriptor is still in clients_, where the thread sees the
        // end of the connection and closes it once.
        for (int fd : subscribers_) ::shutdown(fd, SHUT_RDWR);
        subscribers_.clear();
    }

    std::string socketPath;
    std::atomic<int> treeReads{0};
    std::atomic<bool> refuseSubscriptions{false};

private:
    void serve() {
        for (;;) {
            // Rebuilt each round because clients come and go; places 0 and 1 stay with the stop
            // pipe and the listener. Looping over this copy lets answer erase from clients_
            // meanwhile.
            std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
            for (int fd : clients_) watched.push_back({fd, POLLIN, 0});
            ::poll(watched.data(), watched.size(), -1);
            if (watched[0].revents != 0) return;
            if (watched[1].revents != 0) clients_.push_back(::accept(listening_, nullptr, nullptr));
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (watched[i].revents != 0) answer(watched[i].fd);
            }
        }
    }
    void answer(int fd) {
        char header[14];
        // Fewer than 14 bytes means the client has closed or failed, so it is forgotten in both
        // lists before its descriptor is closed.
        if (::recv(fd, header, sizeof header, MSG_WAITALL) != sizeof header) {
            std::lock_guard guard(lock_);
            std::erase(subscribers_, fd);
            std::erase(clients_, fd);
            ::close(fd);
            return;
        }
        std::uint32_t length = 0;
        std::uint32_t type = 0;
        std::memcpy(&length, header + 6, 4);
        std::memcpy(&type, header + 10, 4);
        std::string payload(length, '\0');
        // The payload is taken off the socket even though nothing looks at it; otherwise the next
        // header would start in the middle of it.
        if (length > 0) (void)!::recv(fd, payload.data(), length, MSG_WAITALL);
        std::string reply;
        if (type == kSwayGetTree) {
            // Counted before the reply is sent, so a client that has its tree is already in the
            // count the test reads.
            ++treeReads;
            reply = message(type, kTree);
        } else if (type == kSwaySubscribe && !refuseSubscriptions) {
            std::lock_guard guard(lock_);
            subscribers_.push_back(fd);
            reply = message(type, R"({"success": true})");
        } else {
            reply = message(type, R"({"success": false})");
        }
        (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listening_ = -1;
    int stop_[2] = {-1, -1};
    std::thread server_;
    std::mutex lock_;
    std::vector<int> clients_;
    std::vector<int> subscribers_;
};

// The three questions of one step: the window list, the active window, the screen's height.
void askAll(SwayWindowSystem& sway) {
    const auto windows = sway.windowsTopFirst();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(windows) << windows.error().description;
    ASSERT_EQ(windows->size(), 1u);
    const auto active = sway.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, 8u);
    const auto height = sway.screenHeight();
    ASSERT_TRUE(height);
    EXPECT_EQ(*height, 800);
}

TEST_F(FakeSway, OneReadAnswersEveryQuestionUntilSwayReportsAChange) {
    SwayWindowSystem sway(socketPath);
    askAll(sway);
    askAll(sway);
    // Six questions, one read: the first fetches the tree and the other five use the kept one.
    EXPECT_EQ(treeReads, 1);

    windowChanged();
    askAll(sway);
    // One more read, not three: the first question after the event fetches the tree, and the next
    // two share it.
    EXPECT_EQ(treeReads, 2);
    askAll(sway);
    EXPECT_EQ(treeReads, 2);
}

TEST_F(FakeSway, WithoutASubscriptionOrOnceItEndsEachQuestionReadsTheTree) {
    refuseSubscriptions = true;
    SwayWindowSystem refused(socketPath);
    askAll(refused);
    // With no events to tell when a kept tree is out of date, each of the three questions reads
    // anew.
    EXPECT_EQ(treeReads, 3);

    treeReads = 0;
    refuseSubscriptions = false;
    SwayWindowSystem ended(socketPath);
    askAll(ended);
    EXPECT_EQ(treeReads, 1);
    subscriptionsEnd();
    // The end is seen at the next question, which reads the tree and subscribes again.
    askAll(ended);
    // Only one read for three questions shows that the new subscription was already in force after
    // the first of them.
    EXPECT_EQ(treeReads, 2);
    windowChanged();
    askAll(ended);
    // The event reached the new subscription: the kept tree was dropped and read once more.
    EXPECT_EQ(treeReads, 3);
}

}  // namespace
}  // namespace quorvel::session
