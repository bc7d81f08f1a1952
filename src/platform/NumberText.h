#pragma once

#include <string>

namespace quorvel {

// The shortest decimal text that reads back as the same double ("0.1", "45", "1e+300", "nan").
std::string shortestText(double value);

}  // namespace quorvel
