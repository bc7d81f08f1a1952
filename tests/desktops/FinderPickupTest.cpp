// A file manager that appears on the session bus after Quorvel started takes
// Finder's place from the stand-in, once, on the main queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/FakeMainQueue.h"
#include "desktops/FinderPickup.h"

namespace quorvel::desktops {
namespace {

// The bus as the test plays it: names change when the test says so.
class FakeWatch final : public session::BusNameWatch {
public:
    bool start(Changed changed) override {
        changed_ = std::move(changed);
        watching = true;
        return true;
    }
    void stop() override { watching = false; }
    void change(const std::string& name) {
        if (watching) changed_(name);
    }
    bool watching = false;

private:
    Changed changed_;
};

class FinderPickupTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<FakeWatch>();
        watch = owned.get();
        pickup = std::make_shared<FinderPickup>(
            queue, std::move(owned),
            [this] {
                ++reads;
                return session;
            },
            [this](FinderBackend backend, const SessionSignals&) { found.push_back(backend); });
        ASSERT_TRUE(pickup->start());
    }

    std::shared_ptr<test::FakeMainQueue> queue = std::make_shared<test::FakeMainQueue>();
    FakeWatch* watch = nullptr;
    std::shared_ptr<FinderPickup> pickup;
    SessionSignals session{"KDE"};
    int reads = 0;
    std::vector<FinderBackend> found;
};

TEST_F(FinderPickupTest, DolphinStartedLaterIsTakenOnceOnTheMainQueueAndTheWatchStops) {
    session.dolphinRunning = true;
    watch->change("org.kde.dolphin-4242");
    EXPECT_TRUE(found.empty());  // nothing happens on the watch's thread

    queue->drain();

    EXPECT_EQ(found, std::vector<FinderBackend>{FinderBackend::dolphin});
    EXPECT_FALSE(watch->watching);
    // A Dolphin that quits and comes back changes nothing: the one in use is kept.
    session.dolphinRunning = false;
    watch->change("org.kde.dolphin-4242");
    queue->drain();
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(FinderPickupTest, OnlyTheNamesDetectionLooksAtAreLookedInto) {
    for (const char* name : {"org.freedesktop.Notifications", "org.kde.StatusNotifierWatcher", "org.kde.dolphin",
                             "org.freedesktop.FileManager1"}) {
        watch->change(name);
    }
    queue->drain();
    EXPECT_EQ(reads, 0);

    // Thunar in a KDE session is not KDE's file manager: still the stand-in, still watching.
    session.thunarRunning = true;
    watch->change("org.xfce.FileManager");
    queue->drain();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(watch->watching);

    session.dolphinRunning = true;
    watch->change("org.kde.dolphin-77");
    queue->drain();
    EXPECT_EQ(found, std::vector<FinderBackend>{FinderBackend::dolphin});
}

TEST_F(FinderPickupTest, ABurstOfChangesIsOneLookAndNothingHappensOnceThePickupIsGone) {
    session.currentDesktop = "";
    session.cajaRunning = true;
    watch->change("org.mate.Caja");
    watch->change("org.Nemo");
    watch->change("org.mate.Caja");
    queue->drain();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(found, std::vector<FinderBackend>{FinderBackend::caja});

    SetUp();
    watch->change("org.mate.Caja");
    pickup.reset();
    queue->drain();
    EXPECT_EQ(reads, 1);
}

TEST(FinderBackends, NamesTheBusNamesDetectionLooksAt) {
    for (const char* name : {"org.xfce.FileManager", "org.xfce.xfdesktop", "org.mate.Caja", "org.Nemo",
                             "org.NemoDesktop", "org.kde.dolphin-12"}) {
        EXPECT_TRUE(namesFileManager(name)) << name;
    }
    for (const char* name : {"org.kde.dolphin", "org.freedesktop.FileManager1", ":1.42", "org.mate.CajaX"}) {
        EXPECT_FALSE(namesFileManager(name)) << name;
    }
}

}  // namespace
}  // namespace quorvel::desktops
