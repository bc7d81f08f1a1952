#pragma once

#include <optional>
#include <string>

#include "desktops/common/DesktopIconHost.h"
#include "desktops/plasma/PlasmaShell.h"

namespace quorvel::plasma {

// A folder view's sort settings: sortMode is the file list's column
// (0 name, 1 size, 2 modification date, 6 type), sortDesc puts the largest
// or newest first.
struct FolderViewSort {
    int sortMode = 0;
    bool sortDesc = false;
};
// Nothing for a criterion Plasma's folder view has no column for (creation date).
std::optional<FolderViewSort> folderViewSort(finder::ArrangeBy by);

// The script that writes the sort to every desktop that shows a folder view
// and prints how many it wrote to.
std::string sortScript(FolderViewSort sort);

// Plasma's desktop: the folder view that plasmashell draws, sorted live
// through plasmashell's own scripting. The sort is written at every arrange,
// even when it is already the one set: a file added since is then sorted in
// with the others rather than left at the end.
class PlasmaDesktop final : public desktops::DesktopIconHost {
public:
    explicit PlasmaDesktop(PlasmaShell& shell) : shell_(shell) {}

    Expected<desktops::NoDesktopIcons> arrange(finder::ArrangeBy by) override;

private:
    PlasmaShell& shell_;
};

}  // namespace quorvel::plasma
