#include "finder/TextRules.h"

#include <QChar>

namespace quorvel::finder {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; nothing for an ill-formed sequence
// (then `i` has moved past the first byte only).
bool decodeOne(std::string_view text, std::size_t& i, char32_t& out) {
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
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(length);
    out = value;
    return true;
}

char32_t fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

std::u32string folded(std::string_view text) { return foldCase(decodeUtf8(text)); }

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
        out += decodeOne(text, i, c) ? c : kReplacement;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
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

std::u32string foldCase(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) c = fold(c);
    return out;
}

bool textEquals(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return folded(a) == folded(b);
}

bool textStartsWith(std::string_view text, std::string_view prefix) {
    const std::u32string t = folded(text);
    const std::u32string p = folded(prefix);
    return t.size() >= p.size() && t.compare(0, p.size(), p) == 0;
}

bool textEndsWith(std::string_view text, std::string_view suffix) {
    const std::u32string t = folded(text);
    const std::u32string s = folded(suffix);
    return t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
}

int textCompare(std::string_view a, std::string_view b) {
    const int order = folded(a).compare(folded(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

NameKey::NameKey(std::string_view name) : folded_(folded(name)), bytes_(name) {}

int compareNames(const NameKey& a, const NameKey& b) {
    const std::u32string& x = a.folded_;
    const std::u32string& y = b.folded_;
    std::size_t i = 0;
    std::size_t j = 0;
    int zerosTie = 0;  // fewer leading zeros first, when all else is equal
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            std::size_t zi = i;
            std::size_t zj = j;
            while (zi < x.size() && x[zi] == '0') ++zi;
            while (zj < y.size() && y[zj] == '0') ++zj;
            std::size_t ei = zi;
            std::size_t ej = zj;
            while (ei < x.size() && isDigit(x[ei])) ++ei;
            while (ej < y.size() && isDigit(y[ej])) ++ej;
            if (ei - zi != ej - zj) return ei - zi < ej - zj ? -1 : 1;
            for (std::size_t k = 0; k < ei - zi; ++k) {
                if (x[zi + k] != y[zj + k]) return x[zi + k] < y[zj + k] ? -1 : 1;
            }
            if (zerosTie == 0 && zi - i != zj - j) zerosTie = zi - i < zj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.size()) return 1;
    if (j < y.size()) return -1;
    if (zerosTie != 0) return zerosTie;
    const int order = a.bytes_.compare(b.bytes_);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace quorvel::finder
