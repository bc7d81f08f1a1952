#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvel {

// A localisation table in the ".strings" text form:
//     /* comment */  // comment
//     "key" = "text";
// Texts take the escapes \" \\ \n \t \r. A malformed entry is reported with its
// line and skipped up to the end of that line; the rest of the file still counts.
struct StringsTable {
    struct Problem {
        int line = 0;
        std::string message;
    };

    std::map<std::string, std::string> entries;
    std::vector<Problem> problems;

    static StringsTable parse(const std::string& text);
};

}  // namespace quorvel
