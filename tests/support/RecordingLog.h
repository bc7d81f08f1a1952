/*
 * Collects log lines in memory under a mutex, so code on several threads may log while a test
 * reads. Lookups compare whole lines, not parts of them.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace quorvel::test {

// Keeps every log line, in order.
class RecordingLog : public Log {
public:
    void log(const std::string& line) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so the caller can walk it while more lines arrive.
        return lines_;
    }

    bool contains(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }

    std::size_t count(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
    }

    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace quorvel::test
