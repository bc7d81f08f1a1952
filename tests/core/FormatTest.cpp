/*
 * Runs formatString over two tables of format, arguments and expected text: one where the
 * placeholders find fitting arguments, and one where unusable placeholders must come out verbatim.
 * Each row runs under a trace of its format, so a failure names its row.
 */
#include <gtest/gtest.h>

#include "platform/Format.h"

namespace quorvel {
namespace {

using Args = std::vector<FormatArgument>;

// Integers are passed as 64-bit values and the placeholder sets the width: -1 under %u is cut to
// 32 bits and read as unsigned, giving 4294967295. Numbered placeholders count from 1 and may
// reverse the order. A surplus argument is ignored.
TEST(FormatString, FillsKnownPlaceholders) {
    struct Case {
        std::string format;
        Args args;
        std::string expected;
    } cases[] = {
        {"Sort by: %@", {std::string("Name")}, "Sort by: Name"},
        {"%ld min", {std::int64_t{5}}, "5 min"},
        {"%d/%i/%lld/%lli", {std::int64_t{1}, std::int64_t{-2}, std::int64_t{3}, std::int64_t{4}}, "1/-2/3/4"},
        {"%u %lu", {std::int64_t{-1}, std::int64_t{7}}, "4294967295 7"},
        {"%1$ld. %2$@", {std::int64_t{3}, std::string("Work")}, "3. Work"},
        {"%2$@ (%1$ld)", {std::int64_t{3}, std::string("Work")}, "Work (3)"},
        {"100%% done", {}, "100% done"},
        {"%@ holds %@", {std::string("%@"), std::string("%d")}, "%@ holds %d"},  // arguments are not re-read
        {"count %@", {std::int64_t{12}}, "count 12"},  // a number is an object too
        {"no placeholders", {std::string("unused")}, "no placeholders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatString(c.format, c.args), c.expected);
    }
}

// A bad placeholder spoils only itself: in the first row "one" still fills the first %@. The
// position 99999999999 exceeds 32 bits, so reading it must not wrap round to a valid index.
TEST(FormatString, MismatchedPlaceholdersStayAsTheyStand) {
    struct Case {
        std::string format;
        Args args;
        std::string expected;
    } cases[] = {
        {"%@ and %@", {std::string("one")}, "one and %@"},          // too few arguments
        {"%ld items", {std::string("five")}, "%ld items"},          // a text for an integer
        {"%3$@", {std::string("a"), std::string("b")}, "%3$@"},     // position past the end
        {"%0$@", {std::string("a")}, "%0$@"},                       // no position zero
        {"50% off", {}, "50% off"},                                 // not a placeholder at all
        {"%s %f %x", {std::string("a"), std::int64_t{1}}, "%s %f %x"},
        {"trailing %", {}, "trailing %"},
        {"%l", {std::int64_t{1}}, "%l"},
        {"%lll", {std::int64_t{1}}, "%lll"},
        {"%l@", {std::string("a")}, "%l@"},
        {"%99999999999$@", {std::string("a")}, "%99999999999$@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatString(c.format, c.args), c.expected);
    }
}

}  // namespace
}  // namespace quorvel
