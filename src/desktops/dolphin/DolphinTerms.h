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

// The file URI Dolphin names a folder by, as its own URLs write it
// ("file:///a%20b" for "/a b", "file:///It's" for "/It's"): what a path may
// hold unquoted stays so, everything else is escaped, so that no "#", "?" or
// "%" of a name can make it another URI.
std::string fileUri(const std::string& folder);

// Whether a dolphinrc's settings share one view among all folders
// ([General] GlobalViewProps, true unless set otherwise).
bool sharesOneView(const std::string& dolphinrc);
// The same of the user's dolphinrc in the folder; true when there is none.
bool dolphinSharesOneView(const std::string& configFolder);

}  // namespace quorvel::dolphin
