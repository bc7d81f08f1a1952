/*
 * Gives typed reads on top of objectForKey, whatever type the value was stored as. The scalar
 * readers try the stored types in turn and convert, with text read as a number going through
 * parseWholeNumber. A missing key or a type without a conversion gives nothing, false or zero, so
 * a number reader's zero may also mean that no value exists. Data, arrays and dictionaries must
 * have been stored as such.
 */
#include "platform/DefaultsStore.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "platform/NumberText.h"

namespace quorvel {
namespace {

// A plain cast is undefined outside the 64-bit range, so the ends are pinned: 1e30 gives the
// largest integer, NaN gives 0 and 45.9 is cut to 45.
std::int64_t saturatingInteger(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The whole text as a decimal number, in the same form whatever the user's
// locale ("45.5" is never 45 or 0): leading white space and a "+" are
// allowed, as are "inf" and "nan"; out of range gives infinity or zero.
std::optional<double> parseWholeNumber(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    const bool plus = !rest.empty() && rest.front() == '+';
    if (plus) rest.remove_prefix(1);
    // from_chars takes a minus but no plus, so the plus was removed by hand; without this test
    // "+-5" would pass as -5.
    if (rest.empty() || (plus && (rest.front() == '+' || rest.front() == '-'))) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // The end must be reached, so "45 " and "45abc" give nothing rather than 45.
    if (end != rest.data() + rest.size()) return std::nullopt;
    // from_chars leaves value untouched here, so the result is picked by the exponent's sign:
    // "-1e999" gives minus infinity and "1e-999" gives 0.
    if (error == std::errc::result_out_of_range) {
        const bool negative = rest.front() == '-';
        const auto exponent = rest.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < rest.size() && rest[exponent + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

// Numbers and flags come back as text, a true flag as "1"; bytes, arrays and dictionaries give
// nothing.
std::optional<std::string> DefaultsStore::stringForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value) return std::nullopt;
    if (const auto* text = value->getIf<std::string>()) return *text;
    if (const auto* integer = value->getIf<std::int64_t>()) return std::to_string(*integer);
    if (const auto* real = value->getIf<double>()) return shortestText(*real);
    if (const auto* flag = value->getIf<bool>()) return std::string(*flag ? "1" : "0");
    return std::nullopt;
}

bool DefaultsStore::boolForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value) return false;
    if (const auto* flag = value->getIf<bool>()) return *flag;
    if (const auto* integer = value->getIf<std::int64_t>()) return *integer != 0;
    // NaN differs from 0.0, so it needs its own test to read as false.
    if (const auto* real = value->getIf<double>()) return *real != 0.0 && !std::isnan(*real);
    if (const auto* text = value->getIf<std::string>()) {
        std::string lower;
        for (const char c : *text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "yes" || lower == "true") return true;
        // Text other than the two words counts by its number: "0.5" is true, "0" is false, and
        // "no" is not a number and so is false.
        const auto number = parseWholeNumber(*text);
        return number && *number != 0.0 && !std::isnan(*number);
    }
    return false;
}

std::int64_t DefaultsStore::integerForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value) return 0;
    if (const auto* integer = value->getIf<std::int64_t>()) return *integer;
    if (const auto* real = value->getIf<double>()) return saturatingInteger(*real);
    if (const auto* flag = value->getIf<bool>()) return *flag ? 1 : 0;
    if (const auto* text = value->getIf<std::string>()) {
        const auto number = parseWholeNumber(*text);
        // Goes through double, so "45.9" gives 45 and integers beyond 2^53 may be rounded.
        return number ? saturatingInteger(*number) : 0;
    }
    return 0;
}

double DefaultsStore::doubleForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value) return 0.0;
    if (const auto* real = value->getIf<double>()) return *real;
    if (const auto* integer = value->getIf<std::int64_t>()) return static_cast<double>(*integer);
    if (const auto* flag = value->getIf<bool>()) return *flag ? 1.0 : 0.0;
    // Text out of range is not pinned as in integerForKey: "1e999" gives infinity.
    if (const auto* text = value->getIf<std::string>()) return parseWholeNumber(*text).value_or(0.0);
    return 0.0;
}

std::optional<DefaultsValue::Bytes> DefaultsStore::dataForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    // No conversion is tried, so text under this key gives nothing rather than its bytes.
    if (!value || !value->is<DefaultsValue::Bytes>()) return std::nullopt;
    return value->as<DefaultsValue::Bytes>();
}

std::optional<DefaultsValue::Array> DefaultsStore::arrayForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value || !value->is<DefaultsValue::Array>()) return std::nullopt;
    return value->as<DefaultsValue::Array>();
}

std::optional<DefaultsValue::Dictionary> DefaultsStore::dictionaryForKey(const std::string& key) const {
    const auto value = objectForKey(key);
    if (!value || !value->is<DefaultsValue::Dictionary>()) return std::nullopt;
    return value->as<DefaultsValue::Dictionary>();
}

}  // namespace quorvel
