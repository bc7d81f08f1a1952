#pragma once

#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace quorvel::finder {

// Text as AppleScript and Finder treat it: characters are Unicode code points,
// comparisons ignore case (simple Unicode case folding).

using quorvel::decodeUtf8;
using quorvel::encodeUtf8;
using quorvel::isValidUtf8;
std::u32string foldCase(std::u32string_view text);

bool textEquals(std::string_view a, std::string_view b);
bool textStartsWith(std::string_view text, std::string_view prefix);
bool textEndsWith(std::string_view text, std::string_view suffix);
// Negative, zero or positive, ignoring case, by code point.
int textCompare(std::string_view a, std::string_view b);

// The order Finder sorts names in: case-insensitive, and runs of digits
// compared as numbers, so "file2" comes before "file10". Names equal under
// those rules are ordered by their bytes, so the order is total.
class NameKey {
public:
    NameKey() = default;
    explicit NameKey(std::string_view name);
    friend int compareNames(const NameKey& a, const NameKey& b);
    friend bool operator<(const NameKey& a, const NameKey& b) { return compareNames(a, b) < 0; }

private:
    std::u32string folded_;
    std::string bytes_;
};

int compareNames(const NameKey& a, const NameKey& b);

}  // namespace quorvel::finder
