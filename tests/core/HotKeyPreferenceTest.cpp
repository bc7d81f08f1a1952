#include <gtest/gtest.h>

#include "settings/HotKeyText.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

TEST(HotKeyText, KeyTableHoldsExactlyTheLayoutKeys) {
    const auto& table = keyNameTable();
    EXPECT_EQ(table.size(), 48u);
    for (const std::uint32_t missing : {10u, 36u, 48u, 51u, 96u}) EXPECT_EQ(keyName(missing), "?") << missing;
    EXPECT_EQ(keyName(42), "\\");
    EXPECT_EQ(keyName(50), "`");
    EXPECT_EQ(keyName(49), "Space");
    EXPECT_EQ(keyName(22), "6");
    EXPECT_EQ(keyName(23), "5");
    for (const auto& [code, text] : table) {
        if (code != 49) {
            EXPECT_EQ(text.size(), 1u) << code;
        }
    }
}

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
        test::FakePlatform fake;
        fake.defaults->setObject(c.code, "customHotKeyCode");
        fake.defaults->setObject(c.mask, "customHotKeyModifiers");
        const Settings settings(fake.platform());
        EXPECT_EQ(settings.customHotKeyCode(), c.expectedCode);
        EXPECT_EQ(settings.customHotKeyModifiers(), c.expectedMask);
    }
}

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
