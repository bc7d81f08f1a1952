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
    const auto model = finder::FinderStateFile(places_, report_).peek();
    if (!model || model->frontmostApplication().empty()) return std::nullopt;
    return model->frontmostApplication();
}

}  // namespace quorvel
