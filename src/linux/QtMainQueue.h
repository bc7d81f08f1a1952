#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>

#include "platform/MainQueue.h"

namespace quorvel {

// The main queue over Qt's event loop. Create it on the main thread after the
// application object. Blocks and timers belong to a context object living in
// the main thread; `async` posts a queued invocation to it, which is safe from
// any thread. Timers fire whenever the loop runs, also inside the nested loops
// of the terminal's menus and dialogues.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;

    void async(std::function<void()> block) override;
    void asyncAfter(double seconds, std::function<void()> block) override;
    std::shared_ptr<RepeatingTimer> scheduleRepeatingTimer(double interval, std::function<void()> block) override;

    // Drops every pending block and timer; later calls do nothing. Called by the
    // program entry while the application object still exists, because the
    // queue itself outlives it inside the shared platform.
    void shutdown();

private:
    std::mutex mutex_;
    QPointer<QObject> context_;
};

}  // namespace quorvel
