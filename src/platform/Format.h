#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// One argument of a localised format: an object (text) or an integer.
using FormatArgument = std::variant<std::string, std::int64_t>;

// printf-style formatting of a localised text: %@ takes a text (an integer is
// written in decimal), %d %i %u %ld %li %lu %lld %lli %llu take an integer, %%
// is a percent sign, and "%2$@" names its argument by position. A placeholder
// whose argument is missing or of the wrong kind, or that is none of these,
// stays in the result as it stands; nothing is read past the arguments.
std::string formatString(const std::string& format, const std::vector<FormatArgument>& arguments);

}  // namespace quorvel
