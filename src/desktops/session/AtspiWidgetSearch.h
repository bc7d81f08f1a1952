#pragma once

// Finding the widgets a window's folder is read from, and its menus' items.
#include <atspi/atspi.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::session::atspi {

// One of a window's widgets: "location", "pathbar", "button:NAME", "crumblabels". A new reference, or null.
AtspiAccessible* findWidget(AtspiAccessible* frame, const std::string& kind);
// Every item of the window's menu bar's menu (each name's first), as new references.
std::vector<std::pair<std::string, AtspiAccessible*>> menuItems(AtspiAccessible* frame, const std::string& menu);
// The labels of the breadcrumb buttons under the object, in order.
void collectCrumbs(AtspiAccessible* object, std::vector<std::string>& labels, int depth = 0);

}  // namespace quorvel::session::atspi
