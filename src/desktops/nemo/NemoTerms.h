#pragma once

#include <optional>
#include <string>

#include "finder/Arrangement.h"

namespace quorvel::nemo {

// Nemo's words for Finder's views and criteria, as its folder metadata holds them.
inline constexpr const char* kViewKey = "metadata::nemo-default-view";
inline constexpr const char* kSortByKey = "metadata::nemo-icon-view-sort-by";
inline constexpr const char* kSortReversedKey = "metadata::nemo-icon-view-sort-reversed";

std::string nemoViewId(finder::ViewKind view);
finder::ViewKind viewKindFromNemo(const std::optional<std::string>& viewId);

// Nemo's criterion and direction: dates newest first, as the clean-up order
// has them.
struct NemoSort {
    std::string sortBy;
    bool reversed = false;
};
NemoSort nemoSort(finder::ArrangeBy by);
std::optional<finder::ArrangeBy> arrangeByFromNemo(const std::optional<std::string>& sortBy);

// nemo-desktop's layout file with the desktop sorted so; the rest of the
// file is kept as it was.
std::string desktopMetadataSortedBy(const std::string& text, const std::string& sortBy, bool reversed);

}  // namespace quorvel::nemo
