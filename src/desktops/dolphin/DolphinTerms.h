#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finder/Arrangement.h"

namespace quorvel::dolphin {

// The names of Dolphin's window actions that show a view and an order, as
// org.kde.KMainWindow.activateAction takes them.
std::string viewAction(finder::ViewKind view);
// The criterion's action, then the direction's: dates newest first and sizes
// largest first, as the clean-up order has them.
std::vector<std::string> sortActions(finder::ArrangeBy by);

// The folder of a Dolphin window titled "/full/path — Dolphin" (its
// full-path titles; the " — Dolphin" part only when the window manager
// shows it); nothing for a title without a full path.
std::optional<std::string> folderFromDolphinTitle(const std::string& title);

// The file URI Dolphin names a folder by ("file:///a%20b" for "/a b").
std::string fileUri(const std::string& folder);

}  // namespace quorvel::dolphin
