#pragma once

#include <optional>
#include <string>

#include "desktops/common/MetadataSortWords.h"
#include "finder/Arrangement.h"

namespace quorvel::nemo {

// Nemo's words for Finder's views and criteria, as its folder metadata holds them.
inline constexpr const char* kViewKey = "metadata::nemo-default-view";
inline constexpr const char* kSortByKey = "metadata::nemo-icon-view-sort-by";
inline constexpr const char* kSortReversedKey = "metadata::nemo-icon-view-sort-reversed";

std::string nemoViewId(finder::ViewKind view);
finder::ViewKind viewKindFromNemo(const std::optional<std::string>& viewId);
// The View menu's item that shows a window's folder in the view.
std::string nemoViewItem(finder::ViewKind view);

// Nemo keeps its criterion and direction in the words Caja and Nemo share.
using NemoSort = desktops::MetadataSort;
inline NemoSort nemoSort(finder::ArrangeBy by) { return desktops::metadataSort(by); }
inline std::optional<finder::ArrangeBy> arrangeByFromNemo(const std::optional<std::string>& sortBy) {
    return desktops::arrangeByFromMetadata(sortBy);
}

// How nemo-desktop lays out the desktop, from its layout file: auto-arranged
// by name unless the file says otherwise.
struct DesktopLayout {
    std::string sortBy = "name";
    bool reversed = false;
    bool autoLayout = true;

    friend bool operator==(const DesktopLayout&, const DesktopLayout&) = default;
};
DesktopLayout desktopLayoutOf(const std::string& text);

// nemo-desktop's layout file with the desktop auto-arranged and sorted so
// (with Auto-arrange off, a sort order changes nothing on screen); the rest
// of the file is kept as it was.
std::string desktopMetadataSortedBy(const std::string& text, const std::string& sortBy, bool reversed);

}  // namespace quorvel::nemo
