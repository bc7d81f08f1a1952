#pragma once

#include <string>

namespace quorvel::finder {

// Why a script stopped: a syntax error found before it ran, or a runtime
// error that no `try` caught. `line` is 1-based.
struct ScriptError {
    enum class Kind { syntax, runtime };

    Kind kind = Kind::runtime;
    int line = 0;
    std::string message;

    // "Syntax error on line 3: ..." or "Error on line 9: ...".
    std::string describe() const {
        return std::string(kind == Kind::syntax ? "Syntax error" : "Error") + " on line " + std::to_string(line) +
               ": " + message;
    }
};

}  // namespace quorvel::finder
