#pragma once

#include <string>

namespace quorvel {

// Small system services: UUIDs, the beep and the image resources.
class SystemServices {
public:
    virtual ~SystemServices() = default;
    // A fresh random UUID in its canonical upper-case text form.
    virtual std::string uuidString() = 0;
    virtual void beep() = 0;
    virtual bool imageExists(const std::string& name) const = 0;
};

}  // namespace quorvel
