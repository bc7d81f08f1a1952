/*
 * Reads whole files for tests and parses a language's strings table from the resource directory
 * set at build time.
 */
#include "support/TestResources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::test {

std::string readFile(const std::string& path) {
    // Binary mode keeps line endings and other bytes as they are on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

StringsTable loadStringsTable(const std::string& language) {
    return StringsTable::parse(readFile(std::string(QUORVEL_RESOURCE_DIR) + "/" + language +
                                        ".lproj/Localizable.strings"));
}

}  // namespace quorvel::test
