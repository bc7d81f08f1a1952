#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktops/common/GuardedFile.h"
#include "platform/PlatformError.h"

namespace quorvel::xfce {

// One icon of xfdesktop's positions file: a group named by the file's
// absolute path (or "Trash" and the like for its own icons) and its cell.
struct IconCell {
    std::string group;
    int row = 0;
    int col = 0;

    friend bool operator==(const IconCell&, const IconCell&) = default;
};

std::vector<IconCell> parseIconCells(const std::string& text);
std::string iconCellsText(const std::vector<IconCell>& cells);

inline constexpr int kDefaultIconSize = 48;
inline constexpr int kLargestIconSize = 1024;

// The icon size xfdesktop draws for its xfconf /desktop-icons/icon-size:
// its default when unset or not positive, and never beyond what a screen holds.
int desktopIconSize(std::optional<int> configured);

// How many rows of icons fit in a grid area this many pixels high, for
// xfdesktop's icon size: a cell is 1.9 icon widths of label plus padding.
// Rounded down, so a column never runs past the bottom edge.
int gridRows(int areaHeight, int iconSize);

// The grid area's height from the positions file's name,
// "icons.screen0-1008x752.rc".
std::optional<int> areaHeightFromFileName(const std::string& fileName);

// The desktop in xfdesktop's own filling order, top left first, down each
// column: its own icons (those outside the desktop folder, such as the home
// folder and the trash) first, in the order they had, then the folder's files
// in the given order.
std::vector<IconCell> arrangedCells(const std::vector<IconCell>& current, const std::string& desktopFolder,
                                    const std::vector<std::string>& orderedNames, int rows);

// The positions file for the current screen, behind
// <config>/xfce4/desktop/icons.screen.latest.rc, which names a file in the
// same folder. A link leading elsewhere, a file that is not a regular one or
// a larger one than any desktop needs is refused, not followed or read.
class XfdesktopIconFile {
public:
    static constexpr std::size_t kMaxIconFileBytes = 4 * 1024 * 1024;

    explicit XfdesktopIconFile(std::string configHome) : configHome_(std::move(configHome)) {}

    // The file the link names; an error when xfdesktop has not written one
    // yet, or when the link leads out of its folder.
    Expected<std::string> currentPath() const;
    Expected<std::string> read(const std::string& path) const;
    // Replaces the file in one step, keeping its mode: on failure the old one stays.
    std::optional<PlatformError> write(const std::string& path, const std::string& text) const;

private:
    static desktops::GuardedFile file(const std::string& path);

    std::string configHome_;
};

}  // namespace quorvel::xfce
