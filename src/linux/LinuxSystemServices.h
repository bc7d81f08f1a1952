#pragma once

#include <string>

#include "platform/SystemServices.h"

namespace quorvel {

// UUIDs from the kernel's random source, the terminal bell as the beep, and
// images looked up as PNG files in the resource folder.
class LinuxSystemServices final : public SystemServices {
public:
    explicit LinuxSystemServices(std::string resourceFolder);

    std::string uuidString() override;
    // Rings the bell of the terminal on the standard output.
    void beep() override;
    // True when <resources>/<name>.png exists.
    bool imageExists(const std::string& name) const override;

private:
    std::string resourceFolder_;
};

}  // namespace quorvel
