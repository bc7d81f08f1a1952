/*
 * Brings accented Latin text to one spelling so that two strings can be compared byte by byte. The
 * text is decoded to code points, single replacements are made over the whole of it, then letter
 * and mark pairs are merged from left to right and the result is encoded again. Both lookups scan
 * small constant tables, and nothing is kept between calls.
 */
#include "settings/UnicodeCompose.h"

#include <optional>
#include <utility>

#include "platform/Utf8.h"

namespace quorvel {
namespace {

struct Composition {
    char32_t base;
    char32_t mark;
    char32_t composed;
};

constexpr Composition kCompositions[] = {
    {U'A', 0x300, 0xC0}, {U'E', 0x300, 0xC8}, {U'I', 0x300, 0xCC}, {U'O', 0x300, 0xD2}, {U'U', 0x300, 0xD9},
    {U'a', 0x300, 0xE0}, {U'e', 0x300, 0xE8}, {U'i', 0x300, 0xEC}, {U'o', 0x300, 0xF2}, {U'u', 0x300, 0xF9},
    {U'A', 0x301, 0xC1}, {U'E', 0x301, 0xC9}, {U'I', 0x301, 0xCD}, {U'O', 0x301, 0xD3}, {U'U', 0x301, 0xDA},
    {U'Y', 0x301, 0xDD}, {U'a', 0x301, 0xE1}, {U'e', 0x301, 0xE9}, {U'i', 0x301, 0xED}, {U'o', 0x301, 0xF3},
    {U'u', 0x301, 0xFA}, {U'y', 0x301, 0xFD},
    {U'A', 0x302, 0xC2}, {U'E', 0x302, 0xCA}, {U'I', 0x302, 0xCE}, {U'O', 0x302, 0xD4}, {U'U', 0x302, 0xDB},
    {U'a', 0x302, 0xE2}, {U'e', 0x302, 0xEA}, {U'i', 0x302, 0xEE}, {U'o', 0x302, 0xF4}, {U'u', 0x302, 0xFB},
    {U'A', 0x303, 0xC3}, {U'N', 0x303, 0xD1}, {U'O', 0x303, 0xD5}, {U'a', 0x303, 0xE3}, {U'n', 0x303, 0xF1},
    {U'o', 0x303, 0xF5},
    {U'A', 0x308, 0xC4}, {U'E', 0x308, 0xCB}, {U'I', 0x308, 0xCF}, {U'O', 0x308, 0xD6}, {U'U', 0x308, 0xDC},
    {U'a', 0x308, 0xE4}, {U'e', 0x308, 0xEB}, {U'i', 0x308, 0xEF}, {U'o', 0x308, 0xF6}, {U'u', 0x308, 0xFC},
    {U'y', 0x308, 0xFF},
    {U'C', 0x327, 0xC7}, {U'c', 0x327, 0xE7},
};

// Code points that canonical equivalence replaces by another single one
// (U+0340 and U+0341 are the grave and acute accents under other names).
constexpr std::pair<char32_t, char32_t> kSingletons[] = {
    {0x340, 0x300}, {0x341, 0x301}, {0x343, 0x313}, {0x374, 0x2B9}, {0x37E, U';'},  {0x387, 0xB7},
    {0x1FEF, U'`'}, {0x1FFD, 0xB4}, {0x2000, 0x2002}, {0x2001, 0x2003}, {0x2126, 0x3A9}, {0x212A, U'K'},
    {0x212B, 0xC5},
};

char32_t canonicalSingleton(char32_t c) {
    for (const auto& [from, to] : kSingletons) {
        if (from == c) return to;
    }
    return c;
}

std::optional<char32_t> compose(char32_t base, char32_t mark) {
    for (const auto& c : kCompositions) {
        if (c.base == base && c.mark == mark) return c.composed;
    }
    return std::nullopt;
}

}  // namespace

std::string composeLatinAccents(std::string_view text) {
    // Decoding needs well-formed input, so a malformed string leaves here with its bytes untouched
    // and can still be compared as it is.
    if (!isValidUtf8(text)) return std::string(text);
    std::u32string cps = decodeUtf8(text);
    // Done for the whole text before any pairing, because the mark itself may need replacing: "e"
    // + U+0341 becomes "e" + U+0301, which the pair table knows.
    for (char32_t& c : cps) c = canonicalSingleton(c);
    std::u32string out;
    out.reserve(cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (i + 1 < cps.size()) {
            if (const auto composed = compose(cps[i], cps[i + 1])) {
                out += *composed;
                // Steps over the mark just merged, or it would be written again after the letter.
                // The composed letter is not paired further: "e" + U+0301 + U+0301 gives é
                // followed by one U+0301.
                ++i;
                continue;
            }
        }
        out += cps[i];
    }
    return encodeUtf8(out);
}

}  // namespace quorvel
