#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/MemoryDefaultsStore.h"

namespace quorvel {
namespace {

TEST(DefaultsStore, AbsentKeysReadAsTheirEmptyValues) {
    MemoryDefaultsStore store;
    EXPECT_EQ(store.objectForKey("k"), std::nullopt);
    EXPECT_EQ(store.stringForKey("k"), std::nullopt);
    EXPECT_FALSE(store.boolForKey("k"));
    EXPECT_EQ(store.integerForKey("k"), 0);
    EXPECT_EQ(store.doubleForKey("k"), 0.0);
    EXPECT_EQ(store.dataForKey("k"), std::nullopt);
    EXPECT_EQ(store.arrayForKey("k"), std::nullopt);
    EXPECT_EQ(store.dictionaryForKey("k"), std::nullopt);
}

TEST(DefaultsStore, TypedWritesReadBackAndNothingRemoves) {
    MemoryDefaultsStore store;
    store.setBool(false, "flag");
    EXPECT_TRUE(store.objectForKey("flag").has_value());  // a stored false is still a value
    EXPECT_FALSE(store.boolForKey("flag"));
    store.setInteger(-7, "int");
    EXPECT_EQ(store.integerForKey("int"), -7);
    store.setDouble(45.5, "real");
    EXPECT_EQ(store.doubleForKey("real"), 45.5);
    store.setObject(DefaultsValue(DefaultsValue::Array{DefaultsValue(1), DefaultsValue(4)}), "list");
    const auto list = store.arrayForKey("list");
    ASSERT_TRUE(list);
    EXPECT_TRUE((*list)[0].is<std::int64_t>());  // integers in a list stay integers
    EXPECT_EQ((*list)[1].as<std::int64_t>(), 4);
    store.setObject(DefaultsValue(DefaultsValue::Dictionary{{"/a", DefaultsValue("size")}}), "dict");
    EXPECT_EQ(store.dictionaryForKey("dict")->at("/a").as<std::string>(), "size");

    store.setObject(std::nullopt, "int");
    EXPECT_EQ(store.objectForKey("int"), std::nullopt);
    store.removeObjectForKey("real");
    EXPECT_EQ(store.objectForKey("real"), std::nullopt);
}

TEST(DefaultsStore, ConvertsBetweenValueForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        DefaultsValue stored;
        std::optional<std::string> asString;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
    } cases[] = {
        {DefaultsValue(true), "1", true, 1, 1.0},
        {DefaultsValue(std::int64_t{5}), "5", true, 5, 5.0},
        {DefaultsValue(0.0), "0", false, 0, 0.0},
        {DefaultsValue(-2.9), "-2.9", true, -2, -2.9},
        {DefaultsValue(1e300), "1e+300", true, std::numeric_limits<std::int64_t>::max(), 1e300},
        {DefaultsValue(-inf), "-inf", true, std::numeric_limits<std::int64_t>::min(), -inf},
        {DefaultsValue("45"), "45", true, 45, 45.0},
        {DefaultsValue("YES"), "YES", true, 0, 0.0},
        {DefaultsValue("sixty"), "sixty", false, 0, 0.0},
        {DefaultsValue(""), "", false, 0, 0.0},
        {DefaultsValue(DefaultsValue::Bytes{1, 2}), std::nullopt, false, 0, 0.0},
        {DefaultsValue(DefaultsValue::Array{}), std::nullopt, false, 0, 0.0},
    };
    for (const auto& c : cases) {
        MemoryDefaultsStore store;
        store.setObject(c.stored, "k");
        SCOPED_TRACE(c.asString.value_or("<none>"));
        EXPECT_EQ(store.stringForKey("k"), c.asString);
        EXPECT_EQ(store.boolForKey("k"), c.asBool);
        EXPECT_EQ(store.integerForKey("k"), c.asInteger);
        EXPECT_EQ(store.doubleForKey("k"), c.asDouble);
    }
    MemoryDefaultsStore store;
    store.setDouble(nan, "nan");
    EXPECT_EQ(store.integerForKey("nan"), 0);
    EXPECT_FALSE(store.boolForKey("nan"));
    EXPECT_TRUE(std::isnan(store.doubleForKey("nan")));
    // Typed readers never convert containers or bytes.
    store.setObject(DefaultsValue("text"), "s");
    EXPECT_EQ(store.dataForKey("s"), std::nullopt);
    EXPECT_EQ(store.arrayForKey("s"), std::nullopt);
    EXPECT_EQ(store.dictionaryForKey("s"), std::nullopt);
}

}  // namespace
}  // namespace quorvel
