#pragma once

#include <string>

#include "control/ControlRequest.h"

namespace quorvel {

class AppDelegate;
class Settings;

// Why the running program turns a request down (empty when it takes it): a
// favourite slot with no folder has no menu item to stand for.
std::string controlRefusal(const Settings& settings, const ControlRequest& request);

// Performs a request through the controller's own menu actions, so that its
// log lines, results and notifications are those of the menu item.
void performControlRequest(AppDelegate& controller, const ControlRequest& request);

}  // namespace quorvel
