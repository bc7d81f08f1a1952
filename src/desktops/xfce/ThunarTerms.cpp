/*
 * Translates view kinds and sort orders between the finder's enums and the names Thunar uses, and
 * picks the display name to send to it; the functions keep no state.
 */
#include "desktops/xfce/ThunarTerms.h"

namespace quorvel::xfce {

using finder::ArrangeBy;
using finder::ViewKind;

std::string thunarViewType(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "ThunarIconView";
        case ViewKind::list: return "ThunarDetailsView";
        case ViewKind::column: return "ThunarCompactView";  // Thunar has no column view; its compact view is nearest
    }
    return "ThunarIconView";
}

// A missing or unknown name counts as the icon view, so this never fails.
ViewKind viewKindFromThunar(const std::optional<std::string>& viewType) {
    if (viewType == "ThunarDetailsView") return ViewKind::list;
    if (viewType == "ThunarCompactView") return ViewKind::column;
    return ViewKind::icon;
}

// Names and kinds sort ascending; dates and sizes descending, so the newest or largest come first.
ThunarSort thunarSort(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return {"THUNAR_COLUMN_NAME", "GTK_SORT_ASCENDING"};
        case ArrangeBy::kind: return {"THUNAR_COLUMN_TYPE", "GTK_SORT_ASCENDING"};
        case ArrangeBy::modificationDate: return {"THUNAR_COLUMN_DATE_MODIFIED", "GTK_SORT_DESCENDING"};
        case ArrangeBy::creationDate: return {"THUNAR_COLUMN_DATE_CREATED", "GTK_SORT_DESCENDING"};
        case ArrangeBy::size: return {"THUNAR_COLUMN_SIZE", "GTK_SORT_DESCENDING"};
    }
    return {"THUNAR_COLUMN_NAME", "GTK_SORT_ASCENDING"};
}

// Searches thunarSort() in reverse, so the column names are kept in one place. A new ArrangeBy
// value must be added to this list to be recognised. A missing or unknown column gives no value.
std::optional<ArrangeBy> arrangeByFromThunar(const std::optional<std::string>& column) {
    for (const ArrangeBy by : {ArrangeBy::name, ArrangeBy::kind, ArrangeBy::modificationDate, ArrangeBy::creationDate,
                               ArrangeBy::size}) {
        if (column == thunarSort(by).column) return by;
    }
    return std::nullopt;
}

// Any non-empty Wayland display wins and yields an empty name.
std::string thunarDisplayName(const std::string& waylandDisplay, const std::string& x11Display) {
    return waylandDisplay.empty() ? x11Display : std::string();
}

}  // namespace quorvel::xfce
