/*
 * Pins down how typed readers of a defaults store answer for absent, matching and foreign values,
 * using the in-memory store. Values go in through setObject or a typed setter and come back
 * through several readers, so each conversion is checked from the same stored form. The last test
 * switches the process to a decimal comma to show that reading text as a number does not depend on
 * the C locale.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/MemoryDefaultsStore.h"

namespace quorvel {
namespace {

// The scalar readers cannot tell absence from false or zero; objectForKey and the other optional
// readers return nullopt for it.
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

    // Storing nullopt and calling removeObjectForKey both leave the key absent, not present with
    // an empty value.
    store.setObject(std::nullopt, "int");
    EXPECT_EQ(store.objectForKey("int"), std::nullopt);
    store.removeObjectForKey("real");
    EXPECT_EQ(store.objectForKey("real"), std::nullopt);
}

TEST(DefaultsStore, ConvertsBetweenValueForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One stored value with what the string, bool, integer and double readers make of it. Reals
    // truncate toward zero, so -2.9 reads as -2, and out-of-range reals clamp, so 1e300 reads as
    // the largest int64. "YES" is true yet 0 as a number, while "sixty" is false and 0.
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
    // NaN stays out of the table because it compares unequal to itself, so EXPECT_EQ could not
    // check the double; isnan does.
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

// A process in a locale whose decimal mark is a comma, for the length of a test.
class CommaDecimalLocale {
public:
    // Builds a small locale with localedef and selects it for LC_NUMERIC. LOCPATH has to be set
    // before setlocale, since that is where the C library looks up the name "comma".
    CommaDecimalLocale() {
        // The process id keeps test processes running side by side out of each other's directory.
        const auto dir = std::filesystem::temp_directory_path() / ("quorvel-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the source is on disk
        // before localedef reads it.
        std::ofstream(dir / "comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\n"
                                            "END LC_NUMERIC\n";
        // Warnings about the categories left out make it exit non-zero; what counts is the result.
        const std::string build = "localedef -c -i '" + (dir / "comma.src").string() + "' '" +
                                  (dir / "comma").string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(build.c_str());
        ::setenv("LOCPATH", dir.c_str(), 1);
        // Success is judged here alone: a missing localedef or a failed build leaves no such
        // locale, and setlocale returns null.
        active_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
        dir_ = dir;
    }
    // Puts back the "C" numeric locale rather than whichever was set before. The error code
    // overload keeps a failed removal from throwing out of a destructor.
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool active() const { return active_; }

private:
    std::filesystem::path dir_;
    bool active_ = false;
};

// The desktop front end takes on the user's locale; numbers stored as text
// must read the same in every locale.
TEST(DefaultsStore, NumbersStoredAsTextReadAlikeInEveryLocale) {
    // Has to live to the end of the test; its destructor also runs when the test is skipped.
    const CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
    // strtod stops at the point and returns the 0 before it. Without this proof the cases below
    // could pass under an ordinary locale.
    ASSERT_EQ(std::strtod("0.5", nullptr), 0.0);  // the C library now reads "0,5"
    // A leading space, a plus sign and an exponent are accepted, but the whole text must be a
    // number: "45,5" reads as 0, not 45, and so does "4 5". "1e400" overflows to infinity and then
    // clamps as an integer.
    struct Case {
        const char* text;
        double asDouble;
        std::int64_t asInteger;
    } cases[] = {
        {"45.5", 45.5, 45}, {" +2.5e1", 25.0, 25}, {"-0.25", -0.25, 0}, {"1e400", HUGE_VAL, INT64_MAX},
        {"45,5", 0.0, 0},   {"+-1", 0.0, 0},       {"4 5", 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryDefaultsStore store;
        store.setObject(DefaultsValue(c.text), "k");
        EXPECT_EQ(store.doubleForKey("k"), c.asDouble);
        EXPECT_EQ(store.integerForKey("k"), c.asInteger);
    }
}

}  // namespace
}  // namespace quorvel
