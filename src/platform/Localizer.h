#pragma once

#include <string>

namespace quorvel {

// Looks up user-visible texts by key in the application's default table.
// A key the table lacks comes back as the key itself.
class Localizer {
public:
    virtual ~Localizer() = default;
    virtual std::string localizedString(const std::string& key) const = 0;

    std::string operator()(const std::string& key) const { return localizedString(key); }
};

}  // namespace quorvel
