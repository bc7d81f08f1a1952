/*
 * Expands placeholders in one pass over the format. Each '%' is parsed into a length, an optional
 * position and a conversion, then rendered from the argument list. Inserted text is never scanned
 * again, so a '%' inside an argument stays literal.
 */
#include "platform/Format.h"

#include <cstddef>

namespace quorvel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class Conversion { none, object, signedInteger, unsigned32, unsigned64 };

struct Placeholder {
    std::size_t length = 0;              // bytes from the '%' to the end of the conversion
    std::size_t position = 0;            // 1-based explicit position, 0 when sequential
    Conversion conversion = Conversion::none;
};

// Reads the placeholder that starts at format[start] == '%'.
Placeholder readPlaceholder(const std::string& format, std::size_t start) {
    Placeholder result;
    std::size_t at = start + 1;
    // An explicit position: digits followed by '$'.
    std::size_t digitsEnd = at;
    while (digitsEnd < format.size() && isDigit(format[digitsEnd]) && digitsEnd - at < 6) ++digitsEnd;
    // Six digits at most keep stoul from overflowing. Without a '$' the digits are not consumed,
    // so "%5d" meets '5' as its conversion and is not recognised.
    if (digitsEnd > at && digitsEnd < format.size() && format[digitsEnd] == '$' && format[at] != '0') {
        result.position = static_cast<std::size_t>(std::stoul(format.substr(at, digitsEnd - at)));
        at = digitsEnd + 1;
    }
    // Arguments are 64-bit already, so the count of 'l' matters only for %u, and to refuse "%l@".
    int longs = 0;
    while (at < format.size() && format[at] == 'l' && longs < 2) {
        ++longs;
        ++at;
    }
    if (at >= format.size()) return result;
    const char c = format[at];
    if (c == '@' && longs == 0) {
        result.conversion = Conversion::object;
    } else if (c == 'd' || c == 'i') {
        result.conversion = Conversion::signedInteger;
    } else if (c == 'u') {
        result.conversion = longs == 0 ? Conversion::unsigned32 : Conversion::unsigned64;
    } else {
        return result;
    }
    // For "%2$@" at start 0 the '@' is at 3, so the length is 4.
    result.length = at + 1 - start;
    return result;
}

// Returns false only before anything is written, so the caller can then append the placeholder
// itself.
bool render(Conversion conversion, const FormatArgument& argument, std::string& out) {
    if (const auto* text = std::get_if<std::string>(&argument)) {
        if (conversion != Conversion::object) return false;
        out += *text;
        return true;
    }
    const std::int64_t value = std::get<std::int64_t>(argument);
    switch (conversion) {
        case Conversion::object:
        case Conversion::signedInteger: out += std::to_string(value); return true;
        // The casts wrap negative values: -1 gives 4294967295 here and 18446744073709551615 in the
        // 64-bit case.
        case Conversion::unsigned32: out += std::to_string(static_cast<std::uint32_t>(value)); return true;
        case Conversion::unsigned64: out += std::to_string(static_cast<std::uint64_t>(value)); return true;
        case Conversion::none: return false;
    }
    return false;
}

}  // namespace

std::string formatString(const std::string& format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t nextSequential = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const Placeholder placeholder = readPlaceholder(format, i);
        if (placeholder.conversion == Conversion::none) {
            out += '%';  // not a placeholder we know: keep it as it stands
            // Step past the '%' alone; what follows is read again as ordinary text.
            ++i;
            continue;
        }
        // Explicit positions do not advance the sequential counter: in "%2$@ %@" the second
        // placeholder takes the first argument. A sequential one uses up its index even when it
        // cannot be rendered.
        const std::size_t index =
            placeholder.position > 0 ? placeholder.position - 1 : nextSequential++;
        const bool rendered = index < arguments.size() && render(placeholder.conversion, arguments[index], out);
        if (!rendered) out.append(format, i, placeholder.length);
        i += placeholder.length;
    }
    return out;
}

}  // namespace quorvel
