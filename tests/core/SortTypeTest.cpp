/*
 * Pins down the text forms of the sort types and timer modes: the raw values that are stored, the
 * title keys, and the old French titles that are still recognised. Parsing a raw value is strict
 * and yields nothing for a near miss, while the French lookup treats canonically equal Unicode
 * spellings as the same text. The two lookups are separate, so "Type" is an old title but no raw
 * value.
 */
#include <gtest/gtest.h>

#include "settings/SortType.h"
#include "settings/TimerAlignMode.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

// Matching is exact: case, surrounding spaces and cut-off words all make it fail, and the caller
// has to supply a default.
TEST(SortType, ParsesOnlyWholeExactRawValues) {
    struct Case {
        const char* text;
        std::optional<SortType> parsed;
    } cases[] = {
        {"name", SortType::name},
        {"type", SortType::type},
        {"modification_date", SortType::modificationDate},
        {"creation_date", SortType::creationDate},
        {"size", SortType::size},
        {"Name", std::nullopt},
        {"NAME", std::nullopt},
        {" name", std::nullopt},
        {"name ", std::nullopt},
        {"", std::nullopt},
        {"modification date", std::nullopt},  // Finder's word, not the stored form
        {"kind", std::nullopt},
        {"Type", std::nullopt},
        {"nam", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SortType::fromRawValue(c.text), c.parsed);
    }
    // Each case must survive the trip to its raw value and back, so a new sort type that cannot be
    // parsed fails here.
    for (const SortType s : SortType::allCases()) EXPECT_EQ(SortType::fromRawValue(s.rawValue()), s);
}

TEST(SortType, CasesComeInDeclarationOrderWithTheirTitles) {
    const auto& cases = SortType::allCases();
    ASSERT_EQ(cases.size(), 5u);
    EXPECT_EQ(cases.front(), SortType::name);
    EXPECT_EQ(cases[1], SortType::type);
    EXPECT_EQ(cases[2], SortType::modificationDate);
    EXPECT_EQ(cases[3], SortType::creationDate);
    EXPECT_EQ(cases.back(), SortType::size);
    const auto english = test::FakePlatform::englishLocalizer();
    // SortType::type is a plain enumerator, so it is wrapped in a SortType to reach titleKey().
    EXPECT_EQ(SortType(SortType::type).titleKey(), "sort.type");
    EXPECT_EQ(SortType(SortType::size).title(*english), "Size");
}

// The accented letter may be stored as one code point or as "e" plus a combining mark, so
// comparing bytes would miss some spellings. Case and a missing accent still count as differences,
// and a text ending in the lone lead byte C3 maps to nothing.
TEST(SortType, LegacyFrenchTitlesMapAsUnicodeText) {
    struct Case {
        const char* text;
        std::optional<SortType> mapped;
    } cases[] = {
        {"Nom", SortType::name},
        {"Type", SortType::type},
        {"Date de modification", SortType::modificationDate},
        {"Date de cr\u00e9ation", SortType::creationDate},
        {"Date de cre\u0301ation", SortType::creationDate},  // decomposed accent
        {"Date de cre\u0341ation", SortType::creationDate},  // the acute tone mark, canonically U+0301
        {"Date de cr\u0341ation", std::nullopt},             // a mark alone is no letter
        {"Taille", SortType::size},
        {"nom", std::nullopt},
        {"Date de creation", std::nullopt},
        {"Name", std::nullopt},
        {"name", std::nullopt},
        {"Date de cr\xC3", std::nullopt},  // broken UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SortType::legacySortType(c.text), c.mapped);
    }
}

// "active_window" is the beginning of "active_window_or_desktop", so a prefix match would confuse
// the two modes. The cut-off "active_window_or" must match neither.
TEST(TimerAlignMode, ParsesExactRawValuesInOrder) {
    const auto& cases = TimerAlignMode::allCases();
    ASSERT_EQ(cases.size(), 4u);
    EXPECT_EQ(cases[0], TimerAlignMode::activeWindowOrDesktop);
    EXPECT_EQ(cases[1], TimerAlignMode::activeWindow);
    EXPECT_EQ(cases[2], TimerAlignMode::desktop);
    EXPECT_EQ(cases[3], TimerAlignMode::everything);

    EXPECT_EQ(TimerAlignMode::fromRawValue("active_window"), TimerAlignMode::activeWindow);
    EXPECT_EQ(TimerAlignMode::fromRawValue("active_window_or_desktop"), TimerAlignMode::activeWindowOrDesktop);
    EXPECT_EQ(TimerAlignMode::fromRawValue("desktop"), TimerAlignMode::desktop);
    EXPECT_EQ(TimerAlignMode::fromRawValue("everything"), TimerAlignMode::everything);
    EXPECT_EQ(TimerAlignMode::fromRawValue("active_window_or"), std::nullopt);
    EXPECT_EQ(TimerAlignMode::fromRawValue("Desktop"), std::nullopt);
    EXPECT_EQ(TimerAlignMode::fromRawValue(""), std::nullopt);
    EXPECT_EQ(TimerAlignMode(TimerAlignMode::everything).titleKey(), "timer_mode.everything");
}

}  // namespace
}  // namespace quorvel
