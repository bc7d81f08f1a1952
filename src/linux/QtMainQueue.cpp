/*
 * Runs blocks and timers on Qt's event loop by tying them to one context object. Deleting that
 * object in shutdown() drops whatever is still pending; from then on new blocks are ignored and
 * new timers are invalid from the start. async() and shutdown() take the same lock, so the context
 * cannot be deleted while a block is being posted.
 */
#include "linux/QtMainQueue.h"

#include <QMetaObject>
#include <QTimer>

#include <cmath>

namespace quorvel {
namespace {

int milliseconds(double seconds) {
    // Written as a negation so that NaN gives 0 too.
    if (!(seconds > 0)) return 0;
    // Capped before the cast, since converting a double beyond int's range is undefined: 1.5 gives
    // 1500, and infinity gives 2147483647.
    return static_cast<int>(std::min(std::round(seconds * 1000.0), 2147483647.0));
}

class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(QObject* context, double interval, std::function<void()> block) : interval_(interval) {
        timer_ = new QTimer(context);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(milliseconds(interval));
        // The timer is also the receiver, so the connection ends with it.
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(block));
        timer_->start();
    }

    ~QtRepeatingTimer() override { invalidate(); }

    void invalidate() override {
        if (!timer_) return;
        timer_->stop();
        // Later: the timer may be invalidated from inside its own tick.
        timer_->deleteLater();
        // Makes a second call, such as the destructor's, do nothing.
        timer_ = nullptr;
    }

    bool isValid() const override { return timer_ && timer_->isActive(); }
    double interval() const override { return interval_; }

private:
    // Becomes null by itself when the context deletes its child timers.
    QPointer<QTimer> timer_;
    double interval_;
};

// What a queue that was shut down hands out.
class InvalidTimer final : public RepeatingTimer {
public:
    explicit InvalidTimer(double interval) : interval_(interval) {}
    void invalidate() override {}
    bool isValid() const override { return false; }
    double interval() const override { return interval_; }

private:
    double interval_;
};

}  // namespace

QtMainQueue::QtMainQueue() : context_(new QObject) {}

QtMainQueue::~QtMainQueue() { shutdown(); }

void QtMainQueue::shutdown() {
    std::lock_guard lock(mutex_);
    delete context_.data();
    context_ = nullptr;
}

void QtMainQueue::async(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    if (!context_) return;
    // Queued even when called on the main thread, so the block never runs inside this call.
    QMetaObject::invokeMethod(context_.data(), std::move(block), Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(double seconds, std::function<void()> block) {
    if (!context_) return;
    QTimer::singleShot(milliseconds(seconds), Qt::PreciseTimer, context_.data(), std::move(block));
}

std::shared_ptr<RepeatingTimer> QtMainQueue::scheduleRepeatingTimer(double interval, std::function<void()> block) {
    if (!context_) return std::make_shared<InvalidTimer>(interval);
    return std::make_shared<QtRepeatingTimer>(context_.data(), interval, std::move(block));
}

}  // namespace quorvel
