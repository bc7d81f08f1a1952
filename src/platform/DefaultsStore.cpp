#include "platform/DefaultsStore.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/NumberText.h"

namespace quorvel {
namespace {

std::int64_t saturatingInteger(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::optional<double> parseWholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || *end != '\0') return std::nullopt;
    return value;
}

}  // namespace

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
    if (const auto* real = value->getIf<double>()) return *real != 0.0 && !std::isnan(*real);
    if (const auto* text = value->getIf<std::string>()) {
        std::string lower;
        for (const char c : *text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "yes" || lower == "true") return true;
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
    if (const auto* text = value->getIf<std::string>()) return parseWholeNumber(*text).value_or(0.0);
    return 0.0;
}

std::optional<DefaultsValue::Bytes> DefaultsStore::dataForKey(const std::string& key) const {
    const auto value = objectForKey(key);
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
