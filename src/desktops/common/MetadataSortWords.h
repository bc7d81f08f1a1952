#pragma once

#include <optional>
#include <string>

#include "finder/Arrangement.h"

namespace quorvel::desktops {

// A criterion and direction as Caja and Nemo keep them in a folder's
// metadata: both took the same words from the file manager they grew out of.
// Dates are newest first and sizes largest first, as the clean-up order has
// them (with "reversed" false both would list the oldest and smallest first).
struct MetadataSort {
    std::string sortBy;
    bool reversed = false;
};
MetadataSort metadataSort(finder::ArrangeBy by);
// The name of the View menu's item that sorts by the stored word ("By Size").
std::string sortItemName(const std::string& sortBy);
// The criterion a stored word names; nothing for a word that names none.
std::optional<finder::ArrangeBy> arrangeByFromMetadata(const std::optional<std::string>& sortBy);

}  // namespace quorvel::desktops
