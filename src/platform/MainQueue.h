#pragma once

#include <functional>
#include <memory>

namespace quorvel {

// A repeating timer on the main run loop. It also fires while a menu is open.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Stops the timer for good; safe to call more than once.
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
    virtual double interval() const = 0;
};

// The main dispatch queue and the main run loop's timers. Every block runs on
// the main thread, in the order it became due. `async` may be called from any
// thread; the other operations only from the main thread.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> block) = 0;
    virtual void asyncAfter(double seconds, std::function<void()> block) = 0;
    // The first tick comes one full interval after scheduling.
    virtual std::shared_ptr<RepeatingTimer> scheduleRepeatingTimer(double interval,
                                                                   std::function<void()> block) = 0;
};

}  // namespace quorvel
