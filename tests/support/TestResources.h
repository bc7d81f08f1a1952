#pragma once

#include <string>

#include "platform/StringsTable.h"

namespace quorvel::test {

std::string readFile(const std::string& path);
// The project's own localisation table for a language ("en", "fr").
StringsTable loadStringsTable(const std::string& language);

}  // namespace quorvel::test
