#pragma once

#include <optional>
#include <string>

#include "platform/Workspace.h"

namespace quorvel::test {

// The test says which application is in front; `queries` counts the polls.
class FakeWorkspace : public Workspace {
public:
    std::optional<std::string> frontmostApplicationBundleIdentifier() const override {
        ++queries;
        return frontmost;
    }

    std::optional<std::string> frontmost;
    mutable int queries = 0;
};

}  // namespace quorvel::test
