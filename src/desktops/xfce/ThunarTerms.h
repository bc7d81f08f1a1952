#pragma once

#include <optional>
#include <string>

#include "finder/Arrangement.h"

namespace quorvel::xfce {

// Thunar's words for Finder's views and criteria, as its folder metadata holds them.
inline constexpr const char* kViewTypeKey = "metadata::thunar-view-type";
inline constexpr const char* kSortColumnKey = "metadata::thunar-sort-column";
inline constexpr const char* kSortOrderKey = "metadata::thunar-sort-order";

std::string thunarViewType(finder::ViewKind view);
finder::ViewKind viewKindFromThunar(const std::optional<std::string>& viewType);

// Thunar's column and order for a criterion: dates and sizes newest and
// largest first, as the clean-up order has them.
struct ThunarSort {
    std::string column;
    std::string order;
};
ThunarSort thunarSort(finder::ArrangeBy by);
std::optional<finder::ArrangeBy> arrangeByFromThunar(const std::optional<std::string>& column);

// The display Thunar is asked to open a window on (DisplayFolder): in a
// Wayland session "", its own display, since a Wayland Thunar refuses an X11
// name such as ":0" (which XWayland sets); on X11 the DISPLAY named.
std::string thunarDisplayName(const std::string& waylandDisplay, const std::string& x11Display);

}  // namespace quorvel::xfce
