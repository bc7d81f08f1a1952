/*
 * Converts between UTF-8 bytes and code points and makes broken bytes visible. The validating,
 * decoding and escaping functions all walk the text through one strict decoder, so they agree on
 * what is ill-formed and differ only in their reaction: stop, substitute or escape. Encoding is a
 * separate path that needs no decoder.
 */
#include "platform/Utf8.h"

namespace quorvel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; nothing for an ill-formed sequence
// (then `i` has moved past the first byte only).
bool decodeOne(std::string_view text, std::size_t& i, char32_t& out) {
    // Plain char may be signed, and a negative value would pass the ASCII test below.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        ++i;
        return false;
    }
    // Must come before the loop, which reads the following bytes without a bounds check of its
    // own.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0u) != 0x80u) {
            ++i;
            return false;
        }
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        value = (value << 6) | (next & 0x3Fu);
    }
    // Catches what the lead byte alone cannot: E0 80 80 is an overlong zero, ED A0 80 is the
    // surrogate D800, and F4 90 80 80 gives 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(length);
    out = value;
    return true;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < text.size()) {
        if (!decodeOne(text, i, c)) return false;
    }
    return true;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        // A failure consumes one byte, so a cut-off E2 82 yields two replacement characters.
        out += decodeOne(text, i, c) ? c : kReplacement;
    }
    return out;
}

std::string escapingInvalidUtf8(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t c = 0;
        if (decodeOne(text, i, c)) {
            out.append(text.substr(start, i - start));
            continue;
        }
        // On failure the decoder has moved exactly one byte, so only the byte at start is written,
        // e.g. E9 as "\xE9".
        const auto byte = static_cast<unsigned char>(text[start]);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        // The limits pick the shortest form and match the decoder's minimums. U+00E9 takes two
        // bytes: 0xC0 | 3 and 0x80 | 0x29, giving C3 A9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace quorvel
