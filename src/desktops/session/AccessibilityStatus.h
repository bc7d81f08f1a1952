#pragma once

#include <optional>
#include <string>

namespace quorvel::session {

// Turns on the session's accessibility (org.a11y.Status IsEnabled) when it
// is off: without it the file managers' windows and folders can't be read.
// Answers the line to log when it was turned on now, or why it could not
// be; nothing when it was on already.
std::optional<std::string> turnOnAccessibility();

}  // namespace quorvel::session
