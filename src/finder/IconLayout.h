#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "finder/Arrangement.h"
#include "platform/PlatformError.h"

namespace quorvel::finder {

// One visible entry of a folder, with what the criteria sort by. Only the
// fields the requested criterion needs are read from the file system.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    std::int64_t size = 0;      // bytes
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t created = 0;   // birth time where the file system keeps one, else modified
    std::string kind;           // "Folder", or the MIME type's description
};

struct IconPosition {
    std::string name;
    int x = 0;
    int y = 0;

    friend bool operator==(const IconPosition&, const IconPosition&) = default;
};

// Where the first icon goes and which way the grid fills.
enum class GridOrigin : std::uint8_t {
    windowTopLeftByRows,      // a Finder window: left to right, then the next row
    desktopTopRightByColumns  // the desktop: top to bottom, then the column to the left
};

// The grid both layouts share: cells of kCellSize points, icon positions at
// the cell centres. A window is kWindowWidth wide; the desktop is a screen of
// kScreenWidth by kScreenHeight.
inline constexpr int kCellSize = 100;
inline constexpr int kWindowWidth = 800;
inline constexpr int kScreenWidth = 1440;
inline constexpr int kScreenHeight = 900;

// The folder's entries that Finder shows (hidden files, those starting with a
// dot, are left out), with the fields `by` sorts on.
Expected<std::vector<FolderEntry>> readFolder(const std::string& path, ArrangeBy by);
// Sorts the entries as "clean up ... by" orders them.
void sortEntries(std::vector<FolderEntry>& entries, ArrangeBy by);
// The position of the cell with this index in the grid's filling order.
IconPosition cellPosition(std::size_t index, GridOrigin origin);
// The cell index of a position, when it is a cell centre of the grid.
std::int64_t cellIndex(int x, int y, GridOrigin origin);
// Reads, sorts and places the folder's entries.
Expected<std::vector<IconPosition>> cleanUpLayout(const std::string& path, ArrangeBy by, GridOrigin origin);

}  // namespace quorvel::finder
