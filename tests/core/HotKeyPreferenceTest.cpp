/*
 * Follows a shortcut from the defaults store to its displayed text. Settings turns two stored
 * values into a key code and a modifier mask, falling back to a default for unusable ones, and the
 * text functions turn code and mask into symbols followed by a key name. Expected results are
 * written out as literals, so a mistake in the tables under test cannot hide in the expectation.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "settings/HotKeyText.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

TEST(HotKeyText, KeyTableHoldsExactlyTheLayoutKeys) {
    // The US ANSI letter, digit and punctuation keys, the space bar and the
    // grave-accent key, written out in full: a swapped pair must show.
    const std::map<std::uint32_t, std::string> expected = {
        {0, "A"},  {1, "S"},  {2, "D"},  {3, "F"},  {4, "H"},  {5, "G"},  {6, "Z"},  {7, "X"},
        {8, "C"},  {9, "V"},  {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"},
        {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {24, "="},
        {25, "9"}, {26, "7"}, {27, "-"}, {28, "8"}, {29, "0"}, {30, "]"}, {31, "O"}, {32, "U"},
        {33, "["}, {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"}, {41, ";"},
        {42, "\\"}, {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."}, {49, "Space"}, {50, "`"},
    };
    EXPECT_EQ(keyNameTable(), expected);
    // Runs well past 50, the highest listed code, so that gaps such as 10, 36 and 48 and
    // everything above the table are shown to give "?".
    for (std::uint32_t code = 0; code <= 200; ++code) {
        const auto found = expected.find(code);
        EXPECT_EQ(keyName(code), found == expected.end() ? "?" : found->second) << code;
    }
}

// The order is control 0x1000, option 0x800, shift 0x200, command 0x100, then the key name. 6912
// is 0x1B00, all four at once, while 768 is 0x300, shift and command.
TEST(HotKeyText, ShortcutTextPutsSymbolsInAFixedOrder) {
    struct Case {
        std::uint32_t code;
        std::uint32_t mask;
        std::string text;
    } cases[] = {
        {5, 2304, "\u2325\u2318G"},
        {49, 768, "\u21E7\u2318Space"},
        {36, 4096, "\u2303?"},
        {0, 6912, "\u2303\u2325\u21E7\u2318A"},
        {5, 1024, "G"},  // a bit outside the four shows nothing
        {40, 0x1000 | 0x100, "\u2303\u2318K"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortcutText(c.code, c.mask), c.text) << c.code << "/" << c.mask;
}

// Zero, negative, oversized and non-numeric values all fall back to key 5 and mask 2304. The code
// 4294967295, the largest 32-bit value, is still kept; one more is not.
TEST(HotKeyPreference, StoredValuesOutsideTheirRangeReadAsTheDefault) {
    struct Case {
        std::optional<DefaultsValue> code;
        std::optional<DefaultsValue> mask;
        std::uint32_t expectedCode;
        std::uint32_t expectedMask;
    } cases[] = {
        {std::nullopt, std::nullopt, 5, 2304},
        {DefaultsValue(0), DefaultsValue(0), 5, 2304},
        {DefaultsValue(-3), DefaultsValue(-1), 5, 2304},
        {DefaultsValue(std::int64_t{4294967296}), DefaultsValue(std::int64_t{1} << 40), 5, 2304},
        {DefaultsValue(std::int64_t{4294967295}), DefaultsValue(256), 4294967295u, 256},
        {DefaultsValue(40), DefaultsValue(768), 40, 768},
        {DefaultsValue("forty"), DefaultsValue(DefaultsValue::Bytes{1}), 5, 2304},
    };
    for (const auto& c : cases) {
        // A fresh store for each row keeps values from leaking into the next.
        test::FakePlatform fake;
        fake.defaults->setObject(c.code, "customHotKeyCode");
        fake.defaults->setObject(c.mask, "customHotKeyModifiers");
        const Settings settings(fake.platform());
        EXPECT_EQ(settings.customHotKeyCode(), c.expectedCode);
        EXPECT_EQ(settings.customHotKeyModifiers(), c.expectedMask);
    }
}

// The stored objects must equal integer values, not text such as "40". The display string is then
// built from what was just written: 768 gives shift and command, 40 gives K.
TEST(HotKeyPreference, WritesAreIntegersAndTheDisplayFollowsThem) {
    test::FakePlatform fake;
    Settings settings(fake.platform());
    settings.setCustomHotKeyCode(40);
    settings.setCustomHotKeyModifiers(768);
    EXPECT_EQ(fake.defaults->objectForKey("customHotKeyCode"), DefaultsValue(40));
    EXPECT_EQ(fake.defaults->objectForKey("customHotKeyModifiers"), DefaultsValue(768));
    EXPECT_EQ(settings.hotKeyDisplayString(), "\u21E7\u2318K");
}

}  // namespace
}  // namespace quorvel
