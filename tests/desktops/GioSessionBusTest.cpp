// The session bus's connection when there is no bus to be had: every user of
// it says why, in its own words, and nothing waits for ever.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "desktops/session/AccessibilityStatus.h"
#include "desktops/session/GioBusNameWatch.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/session/GioSessionBus.h"
#include "desktops/session/KWinWindowSystem.h"
#include "desktops/xfce/GioXfceBus.h"

namespace quorvel::session {
namespace {

// A private folder, and the session bus's address pointed into it for the
// test's length.
class NoSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = address;
        std::string folder = ::testing::TempDir() + "quorvel-bus-XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }
    void TearDown() override {
        if (listener_ >= 0) ::close(listener_);
        ::unlink((folder_ + "/bus").c_str());
        ::rmdir(folder_.c_str());
        if (saved_) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // An address where no socket is.
    void pointNowhere() { ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/bus").c_str(), 1); }
    // A socket that takes connections, as a stopped bus daemon's does, and never answers.
    void pointAtSilentSocket() {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder_ + "/bus";
        ASSERT_LT(path.size(), sizeof(address.sun_path));
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(listener_, 8), 0);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
    std::string folder_;
    int listener_ = -1;
};

constexpr const char* kNoSocket = "no session bus (Could not connect: No such file or directory).";

TEST_F(NoSessionBus, EachUserSaysWhyInItsOwnWords) {
    pointNowhere();
    const GioSessionBus bus;
    EXPECT_EQ(bus.connection(), nullptr);
    ASSERT_TRUE(bus.unreachable());
    EXPECT_EQ(bus.unreachable()->localizedDescription, kNoSocket);
    EXPECT_FALSE(bus.nameHasOwner("org.xfce.FileManager"));
    EXPECT_FALSE(bus.ownerOf("org.xfce.FileManager"));

    struct Case {
        const char* user;
        std::function<std::optional<std::string>()> error;
        std::string expected;
    };
    const auto message = [](const std::optional<PlatformError>& error) -> std::optional<std::string> {
        if (!error) return std::nullopt;
        return error->localizedDescription;
    };
    const std::vector<Case> cases{
        {"a call", [&] {
             auto reply = bus.call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty", nullptr,
                                   "read a setting");
             return reply ? std::nullopt : std::optional(reply.error().localizedDescription);
         },
         std::string("Can't read a setting: ") + kNoSocket},
        {"the file manager's bus", [&] { return message(GioFileManagerBus("thunar").unreachable()); }, kNoSocket},
        {"opening a folder in Thunar", [&] { return message(xfce::GioXfceBus().displayFolder("/tmp")); },
         std::string("Can't open the folder /tmp in Thunar: ") + kNoSocket},
        {"turning accessibility on", [] { return turnOnAccessibility(); },
         std::string("Accessibility is off and could not be turned on, so the file manager's windows can't be "
                     "read: Can't turn accessibility on: ") +
             kNoSocket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(c.error(), c.expected);
    }
    GioBusNameWatch watch;
    EXPECT_FALSE(watch.start([](const std::string&) {}));
}

TEST_F(NoSessionBus, ABusThatNeverAnswersIsAnErrorAtTheBound) {
    pointAtSilentSocket();
    const GioSessionBus bus(50);
    EXPECT_EQ(bus.connection(), nullptr);
    ASSERT_TRUE(bus.unreachable());
    EXPECT_EQ(bus.unreachable()->localizedDescription, "no session bus (the bus at its address does not answer).");
    // GIO shares one connection: the next connect, right after, can be handed the one given up on.
    const GioSessionBus again(50);
    EXPECT_EQ(again.unreachable()->localizedDescription, bus.unreachable()->localizedDescription);
}

// KWin's windows are read on the main thread, over a private connection of their own.
TEST_F(NoSessionBus, KWinsReadGivesUpOnABusThatNeverAnswers) {
    pointAtSilentSocket();
    KWinWindowSystem kwin(50);
    const auto windows = kwin.windowsTopFirst();
    ASSERT_FALSE(windows);
    EXPECT_EQ(windows.error().localizedDescription,
              "Can't read KWin's windows: no session bus (the bus at its address does not answer)");
}

}  // namespace
}  // namespace quorvel::session
