#pragma once

#include <functional>
#include <string>

namespace quorvel::session {

// Watches the session bus for programs that take or give up a well-known
// name (NameOwnerChanged), so that a file manager started later is noticed
// without asking the bus over and over.
class BusNameWatch {
public:
    // Called on a thread of the watch's own with the name whose owner changed.
    using Changed = std::function<void(const std::string& busName)>;

    virtual ~BusNameWatch() = default;
    // Starts watching; false when the session bus can't be reached.
    virtual bool start(Changed changed) = 0;
    // Stops watching; no call comes after it returns. Not from inside a call.
    virtual void stop() = 0;
};

}  // namespace quorvel::session
