/*
 * Turns the five sort criteria into their stored text and title keys, and text back into criteria.
 * The way out indexes one table by the enum value; the way back walks the cases and compares whole
 * strings, so text that matches nothing gives an empty optional and the caller picks the default.
 * French titles take a separate path, which settles the form of their accents before comparing.
 */
#include "settings/SortType.h"

#include "platform/Localizer.h"
#include "settings/UnicodeCompose.h"

namespace quorvel {
namespace {

struct SortTypeInfo {
    std::string_view rawValue;
    std::string_view titleKey;
};

// Indexed directly by the enum value, so the rows must follow the order of Case: size has the
// value 4 and reads the fifth row.
constexpr std::array<SortTypeInfo, 5> kInfo{{
    {"name", "sort.name"},
    {"type", "sort.type"},
    {"modification_date", "sort.modification_date"},
    {"creation_date", "sort.creation_date"},
    {"size", "sort.size"},
}};

}  // namespace

std::optional<SortType> SortType::fromRawValue(std::string_view raw) {
    for (const SortType candidate : allCases()) {
        if (candidate.rawValue() == raw) return candidate;
    }
    return std::nullopt;
}

const std::array<SortType, 5>& SortType::allCases() {
    static const std::array<SortType, 5> cases{name, type, modificationDate, creationDate, size};
    return cases;
}

std::optional<SortType> SortType::legacySortType(std::string_view storedTitle) {
    // The table below holds é as one code point, so a title stored as "e" followed by U+0301 would
    // not match byte for byte without this.
    const std::string composed = composeLatinAccents(storedTitle);
    for (const auto& legacy : legacySortTitles()) {
        if (legacy.title == composed) return legacy.sortType;
    }
    return std::nullopt;
}

std::string_view SortType::rawValue() const { return kInfo[value_].rawValue; }
std::string_view SortType::titleKey() const { return kInfo[value_].titleKey; }
std::string SortType::title(const Localizer& localizer) const {
    return localizer.localizedString(std::string(titleKey()));
}

const std::array<LegacySortTitle, 5>& legacySortTitles() {
    static const std::array<LegacySortTitle, 5> titles{{
        {"Nom", SortType::name},
        {"Type", SortType::type},
        {"Date de modification", SortType::modificationDate},
        {"Date de cr\u00e9ation", SortType::creationDate},
        {"Taille", SortType::size},
    }};
    return titles;
}

}  // namespace quorvel
