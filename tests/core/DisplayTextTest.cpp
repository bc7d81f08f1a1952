/*
 * Checks that displayText makes control characters and malformed UTF-8 visible as escapes while
 * valid printable text passes through unchanged.
 */
#include <gtest/gtest.h>

#include "platform/DisplayText.h"

namespace quorvel {
namespace {

TEST(DisplayText, ShowsControlCharactersAndStrayBytesEscapedAndKeepsEverythingElse) {
    struct Case {
        std::string raw;
        std::string shown;
    };
    // C2 9B is valid UTF-8 for the control U+009B, so it shows as a code point; the lone E9 and
    // the cut-off E2 8C show byte by byte.
    const Case cases[] = {
        {"Tom & Jerry_1 é ⌘ 🎉", "Tom & Jerry_1 é ⌘ 🎉"},
        {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},
        {"c1\xc2\x9b" "31m", "c1\\u009B31m"},
        {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},
        {"latin1 caf\xe9 end", "latin1 caf\\xE9 end"},
        {"cut \xe2\x8c", "cut \\xE2\\x8C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(displayText(c.raw), c.shown);
    }
}

}  // namespace
}  // namespace quorvel
