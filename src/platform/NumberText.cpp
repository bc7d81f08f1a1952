/*
 * Writes a double as text, with fixed spellings for NaN and infinities.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace quorvel {

std::string shortestText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    // to_chars adds no terminator; result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace quorvel
