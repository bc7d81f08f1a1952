/*
 * Compares text without regard to letter case, and orders names so that runs of digits count as
 * numbers. The text functions decode and fold their arguments on each call, while a NameKey folds
 * once and keeps the original bytes as well, so a sort can compare the same key many times
 * cheaply. Folding maps one code point to one code point, so lengths and offsets stay valid in the
 * folded text.
 */
#include "finder/TextRules.h"

#include <QChar>

namespace quorvel::finder {
namespace {

char32_t fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

std::u32string folded(std::string_view text) { return foldCase(decodeUtf8(text)); }

}  // namespace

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
    // The size test has to come first: with a longer suffix the unsigned subtraction would wrap
    // around.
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
            // With leading zeros skipped, the longer run is the larger number, so nothing is
            // converted and nothing can overflow: 9 against 10 is one digit against two.
            if (ei - zi != ej - zj) return ei - zi < ej - zj ? -1 : 1;
            for (std::size_t k = 0; k < ei - zi; ++k) {
                if (x[zi + k] != y[zj + k]) return x[zi + k] < y[zj + k] ? -1 : 1;
            }
            // Only the first difference in zeros is kept, and it decides only if the rest ties:
            // "a1" sorts before "a01".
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
    // Reached by names that fold alike, such as "A" and "a"; their bytes put "A" first.
    const int order = a.bytes_.compare(b.bytes_);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace quorvel::finder
