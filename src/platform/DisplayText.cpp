/*
 * Walks the text one UTF-8 sequence at a time, copying printable characters and writing escapes
 * for controls and malformed bytes.
 */
#include "platform/DisplayText.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace quorvel {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte only suggests a length; the validity check below decides. A sequence cut off
    // by the end of the text counts as malformed.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return 0;
    return isValidUtf8(text.substr(at, length)) ? length : 0;
}

void appendHex(std::string& out, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", value);
    out += buffer;
}

}  // namespace

std::string displayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text, i);
        const auto byte = static_cast<unsigned char>(text[i]);
        // Skip just one byte, so that a valid character right after a bad byte is still
        // recognised.
        if (length == 0) {
            appendHex(out, byte);
            ++i;
            continue;
        }
        if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            switch (byte) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: appendHex(out, byte);
            }
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey.
            out += "\\u";
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned char>(text[i + 1]));
            out += buffer;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace quorvel
