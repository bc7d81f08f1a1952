#pragma once

#include <functional>
#include <optional>
#include <string>

#include "desktops/common/DesktopIconHost.h"

namespace quorvel::desktops {

// Finder's desktop terms over a desktop icon host that a session may lack.
// Without desktop icons there is nothing to arrange: the terms succeed, so
// that a script that goes on to the windows aligns them, and the log says
// that there were no desktop icons. A script that arranged the desktop and
// then looked at no window ends with an error that says so plainly.
class DesktopTerms {
public:
    // No host: the session never shows desktop icons.
    DesktopTerms(DesktopIconHost* host, std::function<void(const std::string&)> notice);

    std::optional<PlatformError> setArrangement(std::optional<finder::ArrangeBy> by);
    std::optional<PlatformError> cleanUp(finder::ArrangeBy by);
    std::optional<finder::ArrangeBy> arrangement() const { return arrangement_; }
    // The script looked at the windows.
    void windowsListed() { desktopWasAllSinceWindows_ = false; }
    // What the script owes for a desktop without icons; the next script starts afresh.
    std::optional<PlatformError> scriptEnded();

private:
    std::optional<PlatformError> arrange(finder::ArrangeBy by);

    DesktopIconHost* host_;
    std::function<void(const std::string&)> notice_;
    std::optional<finder::ArrangeBy> arrangement_;
    // Arranged in this script already: a clean-up by the same criterion right after has nothing left to do.
    std::optional<finder::ArrangeBy> arrangedNow_;
    NoDesktopIcons noIcons_;
    bool desktopWasAllSinceWindows_ = false;
};

}  // namespace quorvel::desktops
