#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "finder/ScriptError.h"

namespace quorvel::finder {

struct Token {
    enum class Kind { word, text, integer, real, symbol, newline, end };

    Kind kind = Kind::end;
    int line = 1;
    std::string text;      // a word in lower case, a text literal's value, a symbol
    std::string spelling;  // the source as written, for messages
    std::int64_t integer = 0;
    double real = 0.0;
};

// Splits a script into tokens. Words are matched without regard to case;
// line breaks (LF, CR or CR LF) end statements; "--" starts a comment that
// runs to the end of the line. Text literals take the escapes \\ \" \n \r \t
// and may hold raw line breaks; any other escape is a syntax error.
std::variant<std::vector<Token>, ScriptError> tokenize(std::string_view source);

}  // namespace quorvel::finder
