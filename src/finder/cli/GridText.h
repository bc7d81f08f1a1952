#pragma once

#include <string>
#include <vector>

#include "finder/IconLayout.h"

namespace quorvel::finder {

// The icons drawn as a grid of fixed-width cells, one text line per grid row,
// as they stand on screen (the desktop's columns are counted from the right
// edge but drawn left to right). Long names are cut with "…".
std::string gridText(const std::vector<IconPosition>& icons, std::size_t cellWidth = 16);

}  // namespace quorvel::finder
