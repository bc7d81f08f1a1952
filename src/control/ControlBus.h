#pragma once

#include <functional>
#include <memory>
#include <string>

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

// Who holds the bus name now. Quorvel is told by its answer to the control
// interface (an introspection, with a short timeout); any other holder is
// another program, which `detail` names by its unique bus name and process id.
// `detail` also explains noBus.
enum class ControlOwner { quorvel, anotherProgram, nobody, noBus };
ControlOwner findControlOwner(std::string& detail);

// The command line's end: sends one request to the running Quorvel and
// returns without waiting for the command to finish. A holder of the name
// that is not Quorvel gets no request (heldByAnother, named in `detail`).
enum class ControlDelivery { delivered, notRunning, noBus, refused, heldByAnother };
ControlDelivery sendControlRequest(const ControlRequest& request, std::string& detail);

}  // namespace quorvel
