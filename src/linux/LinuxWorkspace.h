#pragma once

#include <optional>
#include <string>

#include "finder/FinderStateFile.h"
#include "platform/Workspace.h"

namespace quorvel {

// The frontmost application as the Finder stand-in records it ("front" and
// "activate" of quorvel-finder, and scripts that activate Finder), read
// without waiting for Finder's lock.
class LinuxWorkspace final : public Workspace {
public:
    explicit LinuxWorkspace(finder::FinderPlaces places, finder::Report report = {});
    // This user's places, read now.
    LinuxWorkspace();

    std::optional<std::string> frontmostApplicationBundleIdentifier() const override;

private:
    finder::FinderPlaces places_;
    finder::Report report_;
};

}  // namespace quorvel
