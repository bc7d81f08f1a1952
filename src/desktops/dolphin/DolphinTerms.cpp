/*
 * Translates the finder's terms into Dolphin's: views and orders into action names, and folder
 * paths into file URIs. It also works out from Dolphin's settings whether folders share one view.
 * Nothing is kept between calls. dolphinSharesOneView reads the file and leaves its meaning to
 * sharesOneView, which needs only the text.
 */
#include "desktops/dolphin/DolphinTerms.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quorvel::dolphin {

using finder::ArrangeBy;
using finder::ViewKind;

std::string viewAction(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "icons";
        case ViewKind::list: return "details";
        case ViewKind::column: return "compact";  // Dolphin's nearest to columns
    }
    // Reached only by a value that is none of the enumerators.
    return "icons";
}

std::vector<std::string> sortActions(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return {"sort_by_text", "ascending"};
        case ArrangeBy::kind: return {"sort_by_type", "ascending"};
        case ArrangeBy::modificationDate: return {"sort_by_modificationtime", "descending"};
        case ArrangeBy::creationDate: return {"sort_by_creationtime", "descending"};
        case ArrangeBy::size: return {"sort_by_size", "descending"};
    }
    return {"sort_by_text", "ascending"};
}

std::string fileUri(const std::string& folder) {
    std::string uri = "file://";
    // Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". The unsigned type keeps bytes from 0x80
    // up from turning negative, which would print as more than two digits.
    for (const unsigned char c : folder) {
        // A path segment's own characters (RFC 3986): unreserved ones, sub-delimiters, ":" and "@".
        static const std::string kept = "/-_.~!$&'()*+,;=:@";
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           kept.find(static_cast<char>(c)) != std::string::npos;
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the closing zero: a space gives "%20".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

bool sharesOneView(const std::string& dolphinrc) {
    const auto trimmed = [](std::string text) {
        // "\r" is cut too, so a file with CRLF line ends reads the same.
        const std::size_t start = text.find_first_not_of(" \t\r");
        if (start == std::string::npos) return std::string();
        return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
    };
    std::istringstream lines(dolphinrc);
    // Stays false until the [General] header is met, so the same key in another group, or before
    // the first one, is passed over.
    bool general = false;
    bool shared = true;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            general = line == "[General]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!general || equals == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, equals));
        key = key.substr(0, key.find('['));  // KConfig's flags, such as "[$i]"
        // "GlobalViewProps[$i]=false" has its flag cut off above and ends the sharing here. When
        // the key appears twice, the last one counts.
        if (key == "GlobalViewProps") shared = trimmed(line.substr(equals + 1)) != "false";
    }
    return shared;
}

bool dolphinSharesOneView(const std::string& configFolder) {
    const std::filesystem::path file = configFolder + "/dolphinrc";
    // With an error code these calls report failure instead of throwing. A failed file_size
    // returns the largest value of its type, which is over the limit and so gives true as well.
    std::error_code failed;
    // KConfig files are small; anything else is not Dolphin's settings.
    if (!std::filesystem::is_regular_file(file, failed) || std::filesystem::file_size(file, failed) > 1024 * 1024) {
        return true;
    }
    // A file that can't be opened reads as empty text, for which sharesOneView returns its
    // default, true.
    std::ifstream in(file, std::ios::binary);
    return sharesOneView(std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace quorvel::dolphin
