#pragma once

#include <functional>
#include <string>

#include "platform/NotificationCenter.h"

namespace quorvel {

// What became of a notification handed to the desktop's notification server.
enum class Delivery {
    delivered,
    // Nothing took it: no server owns the name, and none could be started for it.
    noServer,
    failed,
};

struct DeliveryOutcome {
    Delivery delivery = Delivery::delivered;
    std::string error;  // the bus's error name and message, when there is one
};

// The desktop's notification server, as far as a sender sees it.
class NotificationBus {
public:
    virtual ~NotificationBus() = default;
    // Sends without waiting: the outcome comes later on the main thread, and
    // never once the bus object is gone.
    virtual void notify(const NotificationRequest& request, std::function<void(DeliveryOutcome)> outcome) = 0;
    // Whether anything could be sent at all (a session bus is there).
    virtual bool connected() const = 0;
};

}  // namespace quorvel
