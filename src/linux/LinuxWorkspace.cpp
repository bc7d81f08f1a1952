#include "linux/LinuxWorkspace.h"

#include <iostream>

#include "finder/FinderStateFile.h"
#include "linux/FinderPlaces.h"

namespace quorvel {

LinuxWorkspace::LinuxWorkspace(finder::FinderPlaces places, finder::Report report)
    : places_(std::move(places)), report_(std::move(report)) {
    if (!report_) report_ = [](const std::string& message) { std::cerr << message << std::endl; };
}

LinuxWorkspace::LinuxWorkspace() : LinuxWorkspace(finderPlaces()) {}

LinuxWorkspace::LinuxWorkspace(FrontmostQuery frontmost) : frontmost_(std::move(frontmost)) {}

std::optional<std::string> LinuxWorkspace::frontmostApplicationBundleIdentifier() const {
    if (frontmost_) return frontmost_();
    // Asked on the main thread, so it never waits for the lock that a running
    // script holds: the file is read as it stands, for it is only replaced whole.
    const finder::FinderStateFile file(places_, report_);
    std::lock_guard lock(mutex_);
    // Taken before the read: a file replaced meanwhile has another stamp next time.
    const auto stamp = file.stamp();
    if (stamp && last_ && last_->stamp == *stamp) return last_->frontmost;
    const auto model = file.peek();
    std::optional<std::string> frontmost;
    if (model && !model->frontmostApplication().empty()) frontmost = model->frontmostApplication();
    if (stamp && model) {
        last_ = LastAnswer{*stamp, frontmost};
    } else {
        last_.reset();
    }
    return frontmost;
}

}  // namespace quorvel
