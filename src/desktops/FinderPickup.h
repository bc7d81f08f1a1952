#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "desktops/FinderBackends.h"
#include "desktops/session/BusNameWatch.h"
#include "platform/MainQueue.h"

namespace quorvel::desktops {

// While the stand-in plays Finder for want of a file manager (--finder
// auto), watches the session bus; when a file manager's name appears there
// and detection now finds its desktop, hands that backend over, once, on the
// main queue, and stops watching. A backend in use is kept when its program
// goes away: Dolphin quits with its last window and comes back with the
// next, and the stand-in's windows are not the user's.
class FinderPickup final : public std::enable_shared_from_this<FinderPickup> {
public:
    using Found = std::function<void(FinderBackend backend, const SessionSignals& session)>;

    FinderPickup(std::shared_ptr<MainQueue> mainQueue, std::unique_ptr<session::BusNameWatch> watch,
                 std::function<SessionSignals()> readSignals, Found found);
    ~FinderPickup();
    FinderPickup(const FinderPickup&) = delete;
    FinderPickup& operator=(const FinderPickup&) = delete;

    // Starts watching; false when the session bus can't be watched.
    bool start();

private:
    void nameChanged(const std::string& busName);
    void reconsider();

    std::shared_ptr<MainQueue> mainQueue_;
    std::unique_ptr<session::BusNameWatch> watch_;
    std::function<SessionSignals()> readSignals_;
    Found found_;
    std::atomic<bool> queued_{false};  // one look at a time, however many names change at once
    bool done_ = false;
};

}  // namespace quorvel::desktops
