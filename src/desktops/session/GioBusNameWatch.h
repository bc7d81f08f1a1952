#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "desktops/session/BusNameWatch.h"
#include "desktops/session/GioSessionBus.h"

typedef struct _GMainContext GMainContext;

namespace quorvel::session {

// The session bus's NameOwnerChanged signal through GDBus, heard on a thread
// with a main context of its own: it needs nothing of the program's main loop.
class GioBusNameWatch final : public BusNameWatch {
public:
    GioBusNameWatch() = default;
    ~GioBusNameWatch() override;
    GioBusNameWatch(const GioBusNameWatch&) = delete;
    GioBusNameWatch& operator=(const GioBusNameWatch&) = delete;

    bool start(Changed changed) override;
    void stop() override;

private:
    Changed changed_;
    std::unique_ptr<GioSessionBus> bus_;
    GMainContext* context_ = nullptr;
    std::atomic<bool> stopping_{false};
    unsigned subscription_ = 0;
    std::thread thread_;
};

}  // namespace quorvel::session
