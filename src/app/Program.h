#pragma once

#include <memory>

#include "platform/Platform.h"

namespace quorvel {

class AppDelegate;

// The controller of the running program. It lives from program start to exit;
// the application object's delegate reference does not own it, this does.
std::shared_ptr<AppDelegate>& programController();

// The program entry: installs the platform behind the shared instances,
// creates the controller, makes it the application's delegate and runs the
// application until it terminates. Returns the exit status.
int runQuorvel(Platform platform);

}  // namespace quorvel
