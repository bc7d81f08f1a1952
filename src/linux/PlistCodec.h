#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DefaultsValue.h"

namespace quorvel::plist {

// A dictionary as a binary property list. Text that is not UTF-8 is written
// with U+FFFD in place of its ill-formed bytes, and text ends at a U+0000, so
// that whatever is written reads back.
std::string encode(const DefaultsValue::Dictionary& values);

// A property list (binary or XML) whose top is a dictionary, or nothing with
// the reason in `why`. A list that could not be written back as it was read
// is refused whole rather than changed: text or keys that are not UTF-8 or
// hold U+0000, or nesting deeper than any preference needs. Dates and UIDs,
// which the store has no value for, are left out.
std::optional<DefaultsValue::Dictionary> decode(std::string_view bytes, std::string* why = nullptr);

// True when no string object of the binary property list holds a zero
// character (libplist aborts on such text, or cuts it short). False too when
// the list's object table cannot be walked.
bool binaryStringsHoldNoZero(std::string_view bytes);

}  // namespace quorvel::plist
