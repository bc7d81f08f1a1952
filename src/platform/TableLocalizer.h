/*
 * Looks texts up in an in-memory map that is filled at construction and has no setter.
 */
#pragma once

#include <map>
#include <string>

#include "platform/Localizer.h"

namespace quorvel {

// A localiser over one loaded table.
class TableLocalizer : public Localizer {
public:
    TableLocalizer() = default;
    explicit TableLocalizer(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {}

    // A key without an entry is returned as it is; the default-constructed localiser therefore
    // echoes each key.
    std::string localizedString(const std::string& key) const override {
        const auto found = entries_.find(key);
        return found == entries_.end() ? key : found->second;
    }

private:
    std::map<std::string, std::string> entries_;
};

}  // namespace quorvel
