/*
 * Checks the fake main queue on which tests run posted blocks and timers under a virtual clock.
 * Posting only queues work; drain runs what is due now, and advance moves the clock and runs what
 * falls due on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/FakeMainQueue.h"

namespace quorvel::test {
namespace {

// The virtual clock carries every timing test, so its own rules are checked here.
TEST(FakeMainQueue, RunsDueWorkInTimeOrderIncludingWorkPostedOnTheWay) {
    FakeMainQueue queue;
    std::vector<std::string> ran;
    queue.asyncAfter(2.0, [&] { ran.push_back("2s"); });
    queue.async([&] {
        ran.push_back("now");
        queue.async([&] { ran.push_back("now, posted by now"); });
        queue.asyncAfter(1.0, [&] { ran.push_back("1s, posted by now"); });
    });
    EXPECT_TRUE(ran.empty());  // nothing runs inside the call

    queue.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "now, posted by now"}));
    // The block posted at time 0 is due at 1.0 and runs within this step, while the one due at 2.0
    // waits. The next step ends exactly at 2.0, which counts as due.
    queue.advance(1.5);
    EXPECT_EQ(ran.back(), "1s, posted by now");
    EXPECT_DOUBLE_EQ(queue.now(), 1.5);
    queue.advance(0.5);
    EXPECT_EQ(ran.back(), "2s");
    EXPECT_EQ(queue.pendingBlocks(), 0u);
}

TEST(FakeMainQueue, RepeatingTimersTickEveryIntervalUntilInvalidated) {
    FakeMainQueue queue;
    std::vector<double> ticks;
    auto timer = queue.scheduleRepeatingTimer(300.0, [&] { ticks.push_back(queue.now()); });
    queue.advance(299.0);
    EXPECT_TRUE(ticks.empty());  // the first tick comes one full interval later
    queue.advance(1.0);
    // One step of 600 from 300 gives two ticks. Each reads its own due time from now(), so the
    // clock moves tick by tick rather than jumping to 900.
    queue.advance(600.0);
    EXPECT_EQ(ticks, (std::vector<double>{300.0, 600.0, 900.0}));
    timer->invalidate();
    queue.advance(1000.0);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_TRUE(queue.liveTimers().empty());
}

TEST(FakeMainQueue, ATimerThatInvalidatesItselfStops) {
    FakeMainQueue queue;
    int ticks = 0;
    // Declared ahead of the callback, which captures it by reference and needs the assigned timer
    // by the first tick.
    std::shared_ptr<RepeatingTimer> timer;
    timer = queue.scheduleRepeatingTimer(3.0, [&] {
        ++ticks;
        timer->invalidate();
    });
    queue.advance(30.0);
    EXPECT_EQ(ticks, 1);
}

TEST(FakeMainQueue, AsyncFromAnotherThreadRunsOnTheNextDrain) {
    FakeMainQueue queue;
    std::thread::id ranOn;
    std::thread worker([&] { queue.async([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure the block is posted before it is counted, and that the worker could
    // not have run it.
    worker.join();
    EXPECT_EQ(queue.pendingBlocks(), 1u);
    queue.drain();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace quorvel::test
