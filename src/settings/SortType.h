#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class Localizer;

// The criterion by which Finder arranges and cleans up icons. Stored by raw value.
class SortType {
public:
    enum Case : std::uint8_t { name, type, modificationDate, creationDate, size };

    constexpr SortType(Case value) : value_(value) {}

    // The case whose raw value is exactly the whole string; no trimming, no case folding.
    static std::optional<SortType> fromRawValue(std::string_view raw);
    // The five cases in declaration order.
    static const std::array<SortType, 5>& allCases();
    // The sort type an earlier version stored as its French title, compared as
    // Unicode text (a decomposed accent matches); nothing for any other string.
    static std::optional<SortType> legacySortType(std::string_view storedTitle);

    constexpr Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view titleKey() const;
    std::string title(const Localizer& localizer) const;

    friend constexpr bool operator==(SortType a, SortType b) { return a.value_ == b.value_; }

private:
    Case value_;
};

struct LegacySortTitle {
    std::string_view title;
    SortType sortType;
};

// The French display titles that earlier versions stored under "sortType".
const std::array<LegacySortTitle, 5>& legacySortTitles();

}  // namespace quorvel

template <>
struct std::hash<quorvel::SortType> {
    std::size_t operator()(quorvel::SortType s) const noexcept { return static_cast<std::size_t>(s.value()); }
};
