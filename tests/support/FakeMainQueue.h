#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MainQueue.h"

namespace quorvel::test {

// The main queue on a virtual clock. Nothing runs until the test drains the
// queue or advances the clock; then due work runs in time order (ties in the
// order it was posted), including work posted while the clock advances.
// `async` may be called from any thread.
class FakeMainQueue : public MainQueue {
public:
    void async(std::function<void()> block) override;
    void asyncAfter(double seconds, std::function<void()> block) override;
    std::shared_ptr<RepeatingTimer> scheduleRepeatingTimer(double interval, std::function<void()> block) override;

    // Runs everything due now, including what that work posts for now.
    void drain() { advance(0.0); }
    // Moves the clock forward, running all work that falls due on the way.
    void advance(double seconds);
    double now() const;

    // As the program's queue at exit: every pending block and timer is
    // dropped here, and a block posted later is dropped where it is posted.
    void shutdown();

    // Work waiting to run (blocks and delayed blocks; not timers).
    std::size_t pendingBlocks() const;
    // Timers that are still valid.
    std::vector<std::shared_ptr<RepeatingTimer>> liveTimers() const;

private:
    class Timer;
    struct Entry {
        double due;
        std::uint64_t sequence;
        std::function<void()> block;
        std::shared_ptr<Timer> timer;  // set for a timer's next tick
    };

    void push(double due, std::function<void()> block, std::shared_ptr<Timer> timer);
    bool popDue(double limit, Entry& entry);

    mutable std::mutex mutex_;
    double now_ = 0.0;
    std::uint64_t nextSequence_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::weak_ptr<Timer>> timers_;
    bool shutDown_ = false;
};

}  // namespace quorvel::test
