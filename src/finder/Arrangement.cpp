/*
 * Translates arrangement criteria and view kinds to Finder's words and back. Both directions of a
 * translation search the same table, so they cannot disagree. Text must match exactly, or the
 * result is nullopt.
 */
#include "finder/Arrangement.h"

#include <array>
#include <utility>

namespace quorvel::finder {
namespace {

// The terms are views of string literals, so what termOf returns stays valid for the whole run. A
// new criterion needs a row here and a larger array size.
constexpr std::array<std::pair<ArrangeBy, std::string_view>, 5> kTerms{{
    {ArrangeBy::name, "name"},
    {ArrangeBy::kind, "kind"},
    {ArrangeBy::modificationDate, "modification date"},
    {ArrangeBy::creationDate, "creation date"},
    {ArrangeBy::size, "size"},
}};

constexpr std::array<std::pair<ViewKind, std::string_view>, 3> kViews{{
    {ViewKind::icon, "icon view"},
    {ViewKind::list, "list view"},
    {ViewKind::column, "column view"},
}};

}  // namespace

std::string_view termOf(ArrangeBy by) {
    for (const auto& [value, term] : kTerms) {
        if (value == by) return term;
    }
    // Only a value without a row in the table gets here.
    return "name";
}

std::optional<ArrangeBy> arrangeByFromTerm(std::string_view term) {
    for (const auto& [value, text] : kTerms) {
        if (text == term) return value;
    }
    return std::nullopt;
}

std::string_view viewName(ViewKind view) {
    for (const auto& [value, name] : kViews) {
        if (value == view) return name;
    }
    return "icon view";
}

std::optional<ViewKind> viewFromName(std::string_view name) {
    for (const auto& [value, text] : kViews) {
        if (text == name) return value;
    }
    return std::nullopt;
}

}  // namespace quorvel::finder
