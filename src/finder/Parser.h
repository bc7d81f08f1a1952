#pragma once

#include <string_view>
#include <variant>

#include "finder/Ast.h"
#include "finder/ScriptError.h"

namespace quorvel::finder {

// Reads a script of the AppleScript subset that our Finder scripts are
// written in. Anything outside it is a syntax error that says so, never a guess.
std::variant<Program, ScriptError> parseScript(std::string_view source);

}  // namespace quorvel::finder
