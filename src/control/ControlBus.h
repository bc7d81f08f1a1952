#pragma once

#include <functional>
#include <memory>
#include <string>

#include "control/ControlClient.h"
#include "control/ControlRequest.h"

namespace quorvel {

// The running program's end of command-line control: it owns the bus name,
// which also makes it the one Quorvel of the session, and hands each request
// to the handler on a later turn of the main loop, after the caller has had
// its answer. Needs a Qt application object.
class ControlBusService {
public:
    enum class Claim { owned, takenByAnother, noBus };

    ControlBusService();
    ~ControlBusService();
    ControlBusService(const ControlBusService&) = delete;
    ControlBusService& operator=(const ControlBusService&) = delete;

    // Takes the name on the session bus. `detail` explains noBus.
    Claim claim(std::string& detail);
    // `refusal` answers at once why a request is turned down (empty: taken);
    // `perform` runs a taken one. Requests before this is set are refused.
    void setHandler(std::function<std::string(const ControlRequest&)> refusal,
                    std::function<void(const ControlRequest&)> perform);

private:
    class Object;
    std::unique_ptr<Object> object_;
    bool claimed_ = false;
};

}  // namespace quorvel
