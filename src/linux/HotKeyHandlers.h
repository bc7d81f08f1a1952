#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/HotKeyService.h"

namespace quorvel {

// The installed hot-key handlers of a hot-key service, and the delivery of a
// press to them as the event manager does it: the handlers of the press's
// target that asked for hot-key presses, newest first, until one handles it.
class HotKeyHandlers {
public:
    static constexpr OSStatus kUnknownReference = -9850;

    // A fresh reference, for handlers and hot keys alike.
    std::uint64_t newReference() { return nextReference_++; }
    EventHandlerRef install(EventTargetRef target, EventHandlerProcPtr proc,
                            const std::vector<EventTypeSpec>& eventTypes, void* userData);
    OSStatus remove(EventHandlerRef handler);
    void deliverPress(EventTargetRef target) const;

private:
    struct Handler {
        EventTargetRef target;
        EventHandlerProcPtr proc;
        bool wantsPress;
        void* userData;
    };
    std::map<EventHandlerRef, Handler> handlers_;
    std::uint64_t nextReference_ = 1;
};

}  // namespace quorvel
