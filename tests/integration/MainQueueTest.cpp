// The main queue over Qt's loop, with real time: waits are bounded and end
// as soon as what they wait for has happened.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "linux/QtMainQueue.h"

namespace quorvel::integration {
namespace {

class MainQueueTest : public ::testing::Test {
protected:
    // Runs the loop until the condition holds or the time is up; answers the condition.
    bool runUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
        // Time is checked between passes of event handling, each given a limit of 20 milliseconds,
        // so the wait can overrun its bound slightly. A condition that already holds returns
        // without handling any event.
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return condition();
    }

    // QCoreApplication keeps references to argc and argv, so these three must outlive it. Declared
    // before it, they are built first and destroyed last.
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    // Declared after the application, so the queue is made when one exists and the fixture lets go
    // of it first.
    std::shared_ptr<QtMainQueue> queue = std::make_shared<QtMainQueue>();
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(MainQueueTest, BlocksFromOtherThreadsRunOnTheMainThreadInOrder) {
    std::vector<int> order;
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            // The number is captured by value because the loop goes on changing it. The vector and
            // the flag need no lock as long as the blocks run where the test reads them, on the
            // main thread.
            queue->async([&, i] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                order.push_back(i);
            });
        }
    });
    // All 200 blocks are posted before the loop turns for the first time.
    worker.join();
    // This has to be an ASSERT: the loop below indexes 200 elements and would read past the end of
    // a shorter vector.
    ASSERT_TRUE(runUntil([&] { return order.size() == 200; }));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(MainQueueTest, DelayedBlocksComeInDueOrderNotBefore) {
    std::vector<std::string> order;
    QElapsedTimer clock;
    clock.start();
    qint64 laterAt = 0;
    // The blocks are posted in the reverse of their due order, so running them as posted would
    // fail the comparison.
    queue->asyncAfter(0.12, [&] {
        laterAt = clock.elapsed();
        order.push_back("later");
    });
    queue->asyncAfter(0.03, [&] { order.push_back("sooner"); });
    queue->async([&] { order.push_back("now"); });
    ASSERT_TRUE(runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"now", "sooner", "later"}));
    // Five milliseconds less than the 120 asked for, to leave room for rounding and timer
    // precision.
    EXPECT_GE(laterAt, 115);
}

TEST_F(MainQueueTest, ARepeatingTimerTicksUntilInvalidatedEvenFromItsOwnTick) {
    int ticks = 0;
    // Declared apart from its assignment so that the block can capture it by reference. It is
    // filled before the loop turns and the first tick can use it.
    std::shared_ptr<RepeatingTimer> timer;
    timer = queue->scheduleRepeatingTimer(0.02, [&] {
        if (++ticks == 3) timer->invalidate();
    });
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->interval(), 0.02);
    ASSERT_TRUE(runUntil([&] { return ticks == 3; }));
    EXPECT_FALSE(timer->isValid());
    // A block posted after a few more intervals runs after any tick that might still come.
    bool settled = false;
    // 0.1 seconds cover five intervals of 0.02, so a timer still alive would have pushed the count
    // past 3.
    queue->asyncAfter(0.1, [&] { settled = true; });
    ASSERT_TRUE(runUntil([&] { return settled; }));
    EXPECT_EQ(ticks, 3);
    timer->invalidate();  // a second time does nothing
}

TEST_F(MainQueueTest, ReleasingATimerInsideItsTickIsSafe) {
    int ticks = 0;
    std::shared_ptr<RepeatingTimer> timer = queue->scheduleRepeatingTimer(0.01, [&] {
        ++ticks;
        // This drops the test's only pointer to the timer while its block is still running, so
        // whatever runs the tick must keep the block alive until it returns.
        timer.reset();
    });
    ASSERT_TRUE(runUntil([&] { return ticks == 1 && !timer; }));
}

TEST_F(MainQueueTest, AfterShutdownNothingRunsAndNothingCrashes) {
    bool ran = false;
    queue->async([&] { ran = true; });
    queue->asyncAfter(0.01, [&] { ran = true; });
    auto timer = queue->scheduleRepeatingTimer(0.01, [&] { ran = true; });
    // The loop has not turned yet, so both blocks and the timer are still pending here and
    // shutdown has to drop them.
    queue->shutdown();
    std::thread([&] { queue->async([&] { ran = true; }); }).join();
    // A closed queue still returns a timer object, not null, but one that is already invalid.
    EXPECT_FALSE(queue->scheduleRepeatingTimer(0.01, [&] { ran = true; })->isValid());
    bool deadline = false;
    // The deadline comes from Qt's own timer because the queue no longer runs anything. 80
    // milliseconds are well beyond the 10 that the dropped work was due after.
    QTimer::singleShot(80, [&] { deadline = true; });
    ASSERT_TRUE(runUntil([&] { return deadline; }));
    EXPECT_FALSE(ran);
    timer->invalidate();
}

}  // namespace
}  // namespace quorvel::integration
