#include "desktops/FinderPickup.h"

namespace quorvel::desktops {

FinderPickup::FinderPickup(std::shared_ptr<MainQueue> mainQueue, std::unique_ptr<session::BusNameWatch> watch,
                           std::function<SessionSignals()> readSignals, Found found)
    : mainQueue_(std::move(mainQueue)),
      watch_(std::move(watch)),
      readSignals_(std::move(readSignals)),
      found_(std::move(found)) {}

FinderPickup::~FinderPickup() { watch_->stop(); }

bool FinderPickup::start() {
    // The watch calls no more once stopped, which the destructor does first.
    return watch_->start([this](const std::string& busName) { nameChanged(busName); });
}

// On the watch's thread: only a look is queued, on the main queue.
void FinderPickup::nameChanged(const std::string& busName) {
    if (!namesFileManager(busName) || queued_.exchange(true)) return;
    std::weak_ptr<FinderPickup> weak = weak_from_this();
    mainQueue_->async([weak] {
        if (const auto self = weak.lock()) self->reconsider();
    });
}

void FinderPickup::reconsider() {
    queued_ = false;
    if (done_) return;
    const SessionSignals session = readSignals_();
    const FinderBackend backend = detectBackend(session);
    if (backend == FinderBackend::standIn) return;
    done_ = true;
    watch_->stop();
    found_(backend, session);
}

}  // namespace quorvel::desktops
