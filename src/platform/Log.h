#pragma once

#include <string>

namespace quorvel {

// The system log: one line per event, written verbatim.
class Log {
public:
    virtual ~Log() = default;
    virtual void log(const std::string& line) = 0;
};

}  // namespace quorvel
