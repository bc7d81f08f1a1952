#include "linux/LinuxWorkspace.h"

#include <iostream>

#include "finder/FinderSession.h"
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
    auto session = finder::FinderSession::open(places_, report_, {}, finder::FinderSession::Access::shared);
    if (!session) return std::nullopt;
    const std::string& frontmost = (*session)->finder().frontmostApplication();
    if (frontmost.empty()) return std::nullopt;
    return frontmost;
}

}  // namespace quorvel
