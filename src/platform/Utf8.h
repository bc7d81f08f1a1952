#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// UTF-8 text as code points.

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view text);
// Code points; an ill-formed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);
// The text with each byte of an ill-formed sequence written as "\xNN", so a
// name that is not UTF-8 can still be shown and told apart.
std::string escapingInvalidUtf8(std::string_view text);

}  // namespace quorvel
