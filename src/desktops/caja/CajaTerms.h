#pragma once

#include <optional>
#include <string>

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

// Caja's criterion and direction: dates newest first and sizes largest
// first, as the clean-up order has them.
struct CajaSort {
    std::string sortBy;
    bool reversed = false;
};
CajaSort cajaSort(finder::ArrangeBy by);
std::optional<finder::ArrangeBy> arrangeByFromCaja(const std::optional<std::string>& sortBy);

// Where the desktop's icon at this place in the order goes ("X,Y"), filling
// each column downwards. The first column stays for Caja's own icons
// (Computer, Home, Trash), whose places Caja keeps to itself.
std::string desktopIconPosition(std::size_t index, int screenHeight);

}  // namespace quorvel::caja
