/*
 * Runs posted blocks and timer ticks on a clock that moves only when the test advances it. Work
 * enters through push, which stamps it with a due time and a sequence number, and leaves through
 * popDue, which picks the earliest. The lock is released before a block or tick runs, so that work
 * may itself post to the queue or schedule timers.
 */
#include "support/FakeMainQueue.h"

#include <algorithm>

namespace quorvel::test {

// Knows nothing of the clock: the queue decides when to fire it and queues its next tick. The
// queued tick owns the timer, so it keeps running even if the caller drops the returned pointer,
// until it is invalidated or the queue shuts down.
class FakeMainQueue::Timer : public RepeatingTimer {
public:
    Timer(double interval, std::function<void()> block) : interval_(interval), block_(std::move(block)) {}
    void invalidate() override { valid_ = false; }
    bool isValid() const override { return valid_; }
    double interval() const override { return interval_; }
    void fire() { if (valid_) block_(); }

private:
    double interval_;
    std::function<void()> block_;
    bool valid_ = true;
};

void FakeMainQueue::push(double due, std::function<void()> block, std::shared_ptr<Timer> timer) {
    std::unique_lock lock(mutex_);
    if (shutDown_) {
        lock.unlock();
        block = nullptr;  // dropped on the posting thread, outside the lock
        return;
    }
    entries_.push_back(Entry{due, nextSequence_++, std::move(block), std::move(timer)});
}

void FakeMainQueue::shutdown() {
    // Declared outside the locked scope so the blocks are destroyed after the mutex is free; what
    // they captured may post to the queue as it goes away.
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        dropped.swap(entries_);
        for (const auto& weak : timers_) {
            if (const auto timer = weak.lock()) timer->invalidate();
        }
    }
}

void FakeMainQueue::async(std::function<void()> block) {
    double due;
    {
        // Locked only for this read, because push takes the same mutex and it is not recursive.
        std::lock_guard lock(mutex_);
        due = now_;
    }
    push(due, std::move(block), nullptr);
}

void FakeMainQueue::asyncAfter(double seconds, std::function<void()> block) {
    push(now() + std::max(0.0, seconds), std::move(block), nullptr);
}

std::shared_ptr<RepeatingTimer> FakeMainQueue::scheduleRepeatingTimer(double interval, std::function<void()> block) {
    // A non-positive interval would fire endlessly at one instant; the real
    // run loop clamps it to a tiny positive value, and so do we.
    const double period = interval > 0.0 ? interval : 0.0001;
    auto timer = std::make_shared<Timer>(period, std::move(block));
    {
        std::lock_guard lock(mutex_);
        timers_.push_back(timer);
    }
    // The first tick comes one full period from now, not at once.
    push(now() + period, nullptr, timer);
    return timer;
}

bool FakeMainQueue::popDue(double limit, Entry& entry) {
    std::lock_guard lock(mutex_);
    // Drop the ticks of invalidated timers so they never hold the clock.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.timer && !e.timer->isValid(); }),
                   entries_.end());
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->due > limit) continue;
        if (best == entries_.end() || it->due < best->due ||
            (it->due == best->due && it->sequence < best->sequence)) {
            best = it;
        }
    }
    if (best == entries_.end()) return false;
    entry = std::move(*best);
    entries_.erase(best);
    // The clock jumps to the entry's due time, so a block that calls now() sees its own moment. It
    // never moves back.
    now_ = std::max(now_, entry.due);
    return true;
}

void FakeMainQueue::advance(double seconds) {
    const double limit = now() + std::max(0.0, seconds);
    Entry entry;
    // Each round looks again, so work posted by a block runs in this same call if it is due by the
    // limit. With a period of 1.0, advance(2.5) from 0 ticks at 1 and 2, leaves the next tick
    // queued for 3, and ends with the clock at 2.5.
    while (popDue(limit, entry)) {
        if (entry.timer) {
            // Schedule the next tick before firing, so a tick that invalidates
            // its own timer leaves nothing behind.
            push(entry.due + entry.timer->interval(), nullptr, entry.timer);
            entry.timer->fire();
        } else {
            entry.block();
        }
    }
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, limit);
}

double FakeMainQueue::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t FakeMainQueue::pendingBlocks() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.timer; }));
}

std::vector<std::shared_ptr<RepeatingTimer>> FakeMainQueue::liveTimers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<RepeatingTimer>> live;
    for (const auto& weak : timers_) {
        // Timers are held weakly in this list, so one that is already destroyed is skipped.
        if (auto timer = weak.lock(); timer && timer->isValid()) live.push_back(timer);
    }
    return live;
}

}  // namespace quorvel::test
