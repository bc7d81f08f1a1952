#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktops/common/MetadataSortWords.h"
#include "finder/Arrangement.h"
#include "platform/PlatformError.h"

namespace quorvel::caja {

// Caja's words for Finder's views and criteria, as its folder metadata holds them.
inline constexpr const char* kViewKey = "metadata::caja-default-view";
inline constexpr const char* kSortByKey = "metadata::caja-icon-view-sort-by";
inline constexpr const char* kSortReversedKey = "metadata::caja-icon-view-sort-reversed";
inline constexpr const char* kIconPositionKey = "metadata::caja-icon-position";

std::string cajaViewId(finder::ViewKind view);
finder::ViewKind viewKindFromCaja(const std::optional<std::string>& viewId);
// The View menu's item that shows a window's folder in the view.
std::string cajaViewItem(finder::ViewKind view);

// Caja keeps its criterion and direction in the words Caja and Nemo share.
using CajaSort = desktops::MetadataSort;
inline CajaSort cajaSort(finder::ArrangeBy by) { return desktops::metadataSort(by); }
inline std::optional<finder::ArrangeBy> arrangeByFromCaja(const std::optional<std::string>& sortBy) {
    return desktops::arrangeByFromMetadata(sortBy);
}

// A cell of Caja's desktop grid: column and row from the top left.
using DesktopCell = std::pair<int, int>;

// The cells that Caja's own icons (Computer, Home, Trash, volumes) hold, from
// its desktop-metadata file, whose groups give their "caja-icon-position".
std::set<DesktopCell> cajaOwnIconCells(const std::string& desktopMetadata);

// Where the desktop's files go, in order ("X,Y" each), on Caja's own grid
// (as Caja lays out new icons: 156 pixels a column from x=64, 80 a row from
// y=22), filling each column downwards and passing over the cells Caja's own
// icons hold. When their cells are unknown, the first column stays for them.
std::vector<std::string> desktopIconPositions(std::size_t count, int screenHeight,
                                              const std::optional<std::set<DesktopCell>>& ownIcons);

}  // namespace quorvel::caja
