#pragma once

#include <optional>
#include <string>

namespace quorvel {

inline constexpr const char* kFinderBundleIdentifier = "com.apple.finder";

class Workspace {
public:
    virtual ~Workspace() = default;
    // The bundle identifier of the frontmost application, or nothing when there
    // is no frontmost application or it has no identifier.
    virtual std::optional<std::string> frontmostApplicationBundleIdentifier() const = 0;
};

}  // namespace quorvel
