// Any bytes as a localisation table: the reader must report and skip what it
// cannot read, never crash, and every key it keeps must look itself up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/StringsTable.h"
#include "platform/TableLocalizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const quorvel::StringsTable table = quorvel::StringsTable::parse(text);
    const quorvel::TableLocalizer localizer(table.entries);
    for (const auto& [key, value] : table.entries) {
        if (localizer.localizedString(key) != value) std::abort();
    }
    for (const auto& problem : table.problems) {
        if (problem.line < 1) std::abort();
    }
    return 0;
}
