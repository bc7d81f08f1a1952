#pragma once

#include <string>

#include "control/ControlRequest.h"

namespace quorvel {

// The asking end of command-line control. It speaks to the bus through the
// bus library alone, without the toolkit, so that a command that only asks
// starts in a few milliseconds; each call opens its own connection.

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
