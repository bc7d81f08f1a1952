#pragma once

#include <optional>
#include <string>
#include <vector>

#include "finder/Arrangement.h"
#include "platform/PlatformError.h"

namespace quorvel::nautilus {

// GNOME Files' words for a folder's order, as its folder metadata holds them.
inline constexpr const char* kSortByKey = "metadata::nautilus-icon-view-sort-by";
inline constexpr const char* kSortReversedKey = "metadata::nautilus-icon-view-sort-reversed";

// A criterion and direction as GNOME Files 43 reads them from a folder's
// metadata: dates newest first and sizes largest first, as the clean-up
// order has them.
struct NautilusSort {
    std::string sortBy;
    bool reversed = false;
};
// Nothing for kind: GNOME Files 43 reads "type" from a folder's metadata as
// if it were "name" (seen on screen), so no folder of its keeps an order by kind.
std::optional<NautilusSort> nautilusSort(finder::ArrangeBy by);
// The criterion a stored word names; nothing for a word that names none.
std::optional<finder::ArrangeBy> arrangeByFromNautilus(const std::optional<std::string>& sortBy);

// What the first breadcrumb of a window can be: the label of the home
// folder ("Home", or its translation) and the system's name for the root
// ("Debian GNU/Linux").
struct BreadcrumbRoots {
    std::string home;          // $HOME
    std::string homeLabel;     // "Home"
    std::string systemLabel;   // "Debian GNU/Linux"
};

// The folder a window's breadcrumbs show, the root's label first; an error
// saying why when they start anywhere else (another disk, "Other
// Locations", the Trash) or a label can't be a folder's name.
Expected<std::string> folderFromBreadcrumbs(const std::vector<std::string>& labels, const BreadcrumbRoots& roots);

}  // namespace quorvel::nautilus
