#pragma once

#include <set>
#include <string>

#include "platform/SystemServices.h"

namespace quorvel::test {

// UUIDs in canonical form from a counter ("00000000-0000-4000-8000-000000000001",
// then ...0002), a beep counter, and the images the test says exist.
class FakeSystemServices : public SystemServices {
public:
    std::string uuidString() override;
    void beep() override { ++beeps; }
    bool imageExists(const std::string& name) const override { return images.count(name) > 0; }

    int beeps = 0;
    int uuidsIssued = 0;
    std::set<std::string> images{"MenuBarIcon"};
};

}  // namespace quorvel::test
