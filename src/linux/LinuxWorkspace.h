#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "finder/FinderStateFile.h"
#include "platform/Workspace.h"

namespace quorvel {

// The frontmost application as the Finder stand-in records it ("front" and
// "activate" of quorvel-finder, and scripts that activate Finder), read
// without waiting for Finder's lock, or as a real desktop tells it. The file
// is read again only when it was replaced since the last question, so asking
// every few seconds costs one stat while nothing changes.
class LinuxWorkspace final : public Workspace {
public:
    using FrontmostQuery = std::function<std::optional<std::string>()>;

    explicit LinuxWorkspace(finder::FinderPlaces places, finder::Report report = {});
    // This user's places, read now.
    LinuxWorkspace();
    // A real desktop's answer.
    explicit LinuxWorkspace(FrontmostQuery frontmost);

    std::optional<std::string> frontmostApplicationBundleIdentifier() const override;

private:
    finder::FinderPlaces places_;
    finder::Report report_;
    FrontmostQuery frontmost_;

    struct LastAnswer {
        finder::StateFileStamp stamp;
        std::optional<std::string> frontmost;
    };
    mutable std::mutex mutex_;
    mutable std::optional<LastAnswer> last_;
};

}  // namespace quorvel
