/*
 * Formats the running count as twelve uppercase hexadecimal digits, so the tenth UUID ends in A.
 */
#include "support/FakeSystemServices.h"

#include <cstdio>

namespace quorvel::test {

std::string FakeSystemServices::uuidString() {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012X", static_cast<unsigned>(++uuidsIssued));
    return text;
}

}  // namespace quorvel::test
