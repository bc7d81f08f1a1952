#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::finder {

// The criteria Finder arranges and cleans up by, with its words for them.
enum class ArrangeBy : std::uint8_t { name, kind, modificationDate, creationDate, size };

// "name", "kind", "modification date", "creation date", "size".
std::string_view termOf(ArrangeBy by);
// The criterion for a term written in lower case with single spaces.
std::optional<ArrangeBy> arrangeByFromTerm(std::string_view term);

// A window's current view.
enum class ViewKind : std::uint8_t { icon, list, column };

// "icon view", "list view", "column view".
std::string_view viewName(ViewKind view);
std::optional<ViewKind> viewFromName(std::string_view name);

}  // namespace quorvel::finder
