/*
 * Translates between Finder's views and Caja's words, and between desktop pixel positions and grid
 * cells. Cells read from Caja's layout text become the set that desktopIconPositions passes over,
 * so both directions must use the same origin and steps.
 */
#include "desktops/caja/CajaTerms.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace quorvel::caja {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

// Caja's desktop grid, as Caja 1.26 places new icons itself (measured: its
// icon grid is 155 pixels wide plus a pixel of spacing).
constexpr int kLeft = 64;
constexpr int kTop = 22;
constexpr int kColumnStep = 156;
constexpr int kRowStep = 80;

// Rounds to the nearest step: with a step of 156, offset 77 gives 0 and 78 gives 1. Negative
// offsets go to 0.
int nearestStep(int offset, int step) { return offset < 0 ? 0 : (offset + step / 2) / step; }

}  // namespace

std::string cajaViewId(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "OAFIID:Caja_File_Manager_Icon_View";
        case ViewKind::list: return "OAFIID:Caja_File_Manager_List_View";
        case ViewKind::column: return "OAFIID:Caja_File_Manager_Compact_View";  // Caja's nearest to columns
    }
    return "OAFIID:Caja_File_Manager_Icon_View";
}

// A missing or unknown id counts as icon view.
ViewKind viewKindFromCaja(const std::optional<std::string>& viewId) {
    if (viewId == cajaViewId(ViewKind::list)) return ViewKind::list;
    if (viewId == cajaViewId(ViewKind::column)) return ViewKind::column;
    return ViewKind::icon;
}

std::string cajaViewItem(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "Icons";
        case ViewKind::list: return "List";
        case ViewKind::column: return "Compact";
    }
    return "Icons";
}

std::set<DesktopCell> cajaOwnIconCells(const std::string& desktopMetadata) {
    // Six digits at most keep std::stoi within int's range.
    static const std::regex position(R"(caja-icon-position=(-?\d{1,6}),(-?\d{1,6}))");
    std::set<DesktopCell> cells;
    std::istringstream in(desktopMetadata);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, position)) continue;
        // For example, "220,102" gives column (220 - 64) / 156 = 1 and row (102 - 22) / 80 = 1.
        cells.emplace(nearestStep(std::stoi(match[1]) - kLeft, kColumnStep),
                      nearestStep(std::stoi(match[2]) - kTop, kRowStep));
    }
    return cells;
}

std::vector<std::string> desktopIconPositions(std::size_t count, int screenHeight,
                                              const std::optional<std::set<DesktopCell>>& ownIcons) {
    // A height of 1080 gives 978 / 80 + 1 = 13 rows. At least one row remains, since rows is a
    // divisor below.
    const int rows = std::max(1, (screenHeight - kTop - kRowStep) / kRowStep + 1);
    std::vector<std::string> positions;
    // Starting at cell number rows means column 1, row 0, so the first position is then "220,22".
    for (int cell = ownIcons ? 0 : rows; positions.size() < count; ++cell) {
        const DesktopCell at{cell / rows, cell % rows};
        if (ownIcons && ownIcons->count(at) != 0) continue;
        positions.push_back(std::to_string(kLeft + at.first * kColumnStep) + "," +
                            std::to_string(kTop + at.second * kRowStep));
    }
    return positions;
}

}  // namespace quorvel::caja
