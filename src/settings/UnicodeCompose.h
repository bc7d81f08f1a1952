#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Composes a Latin letter followed by a combining grave, acute, circumflex,
// tilde, diaeresis or cedilla into its precomposed Latin-1 letter, so that
// "e" + U+0301 compares equal to "é"; the canonical singletons (U+0341 for
// U+0301, U+212B for "Å", ...) are replaced first. Text that is not valid UTF-8 comes back
// unchanged. This covers the accented letters of French titles; it is not a
// full Unicode normaliser.
std::string composeLatinAccents(std::string_view text);

}  // namespace quorvel
