/*
 * Sorts Plasma's desktop icons by having plasmashell run a small generated script. The criterion
 * becomes a column and direction, these become script text, and the count the script prints
 * decides the outcome: zero means there was no folder view to sort, another whole number is
 * success, anything else is an error.
 */
#include "desktops/plasma/PlasmaDesktop.h"

#include <cctype>

namespace quorvel::plasma {

using finder::ArrangeBy;

std::optional<FolderViewSort> folderViewSort(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return FolderViewSort{0, false};
        case ArrangeBy::size: return FolderViewSort{1, true};
        case ArrangeBy::modificationDate: return FolderViewSort{2, true};
        case ArrangeBy::kind: return FolderViewSort{6, false};
        case ArrangeBy::creationDate: break;
    }
    return std::nullopt;
}

std::string sortScript(FolderViewSort sort) {
    // Only an integer and the word true or false are spliced in, so nothing needs quoting.
    return "var ds = desktops(); var n = 0; for (var i = 0; i < ds.length; i++) { var d = ds[i]; "
           "if (d.type != 'org.kde.plasma.folder') continue; d.currentConfigGroup = ['General']; "
           "d.writeConfig('sortMode', " +
           std::to_string(sort.sortMode) + "); d.writeConfig('sortDesc', " + (sort.sortDesc ? "true" : "false") +
           "); n++; } print(n);";
}

Expected<desktops::NoDesktopIcons> PlasmaDesktop::arrange(ArrangeBy by) {
    // Checked before the criterion, so with plasmashell stopped even creation date answers that
    // there are no icons rather than an error.
    if (!shell_.running()) return desktops::NoDesktopIcons("plasmashell is not running");
    const std::optional<FolderViewSort> sort = folderViewSort(by);
    if (!sort) {
        return PlatformError::withMessage("Plasma's desktop can't be arranged by " + std::string(finder::termOf(by)) +
                                          ": it sorts by name, size, kind or modification date only.");
    }
    auto printed = shell_.evaluateScript(sortScript(*sort));
    if (!printed) return printed.error();
    // Trailing white space is cut first, so that "0\n" still compares equal to "0".
    std::string count = *printed;
    while (!count.empty() && std::isspace(static_cast<unsigned char>(count.back()))) count.pop_back();
    if (count == "0") return desktops::NoDesktopIcons("Plasma's desktop shows no folder view");
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) {
        return PlatformError::withMessage("Plasma's desktop answered \u201c" + count +
                                          "\u201d where the number of its folder views was expected.");
    }
    return desktops::NoDesktopIcons{};
}

}  // namespace quorvel::plasma
