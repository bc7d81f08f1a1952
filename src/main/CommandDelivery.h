#pragma once

#include "control/ControlRequest.h"

namespace quorvel {

// Sends one request to the running Quorvel and says how it went: silent and 0
// when it was delivered, else one line on the standard error and 1.
int deliverCommand(const ControlRequest& request);

}  // namespace quorvel
