/*
 * Draws icon positions as plain text. gridText turns each position into a row and column, files
 * the names by cell, then prints row by row, with fitted bringing each name to the cell width.
 * Columns start at the leftmost one in use, but rows start at 0, so empty rows at the top show as
 * blank lines.
 */
#include "finder/cli/GridText.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

#include "finder/TextRules.h"

namespace quorvel::finder {
namespace {

std::string fitted(const std::string& name, std::size_t width) {
    std::u32string characters = decodeUtf8(name);
    for (char32_t& c : characters) {
        if (c < 0x20 || c == 0x7F) c = U'?';  // keep control characters off the terminal
    }
    // One place is kept for the gap between cells. At width 16, 15 characters fit whole, while 16
    // are cut to 14 plus the ellipsis. The width must be at least 2, as these sizes are unsigned.
    if (characters.size() > width - 1) {
        characters.resize(width - 2);
        characters += U'\u2026';
    }
    std::string text = encodeUtf8(characters);
    text.append(width - characters.size(), ' ');
    return text;
}

}  // namespace

std::string gridText(const std::vector<IconPosition>& icons, std::size_t cellWidth) {
    if (icons.empty()) return "(no icons)\n";
    std::map<std::pair<int, int>, std::string> cells;  // (row, column) -> name
    int minColumn = INT_MAX;
    int maxColumn = INT_MIN;
    int maxRow = 0;
    for (const IconPosition& icon : icons) {
        // Positions are offset by half a cell: x = kCellSize / 2 + 2 * kCellSize gives column 2.
        const int column = (icon.x - kCellSize / 2) / kCellSize;
        const int row = (icon.y - kCellSize / 2) / kCellSize;
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column);
        maxRow = std::max(maxRow, row);
        // emplace keeps the first name if two icons share a cell.
        cells.emplace(std::make_pair(row, column), icon.name);
    }
    std::string text;
    for (int row = 0; row <= maxRow; ++row) {
        std::string line;
        for (int column = minColumn; column <= maxColumn; ++column) {
            const auto it = cells.find({row, column});
            line += fitted(it == cells.end() ? std::string() : it->second, cellWidth);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

}  // namespace quorvel::finder
