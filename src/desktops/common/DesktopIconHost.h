#pragma once

#include <optional>
#include <string>

#include "finder/Arrangement.h"
#include "platform/PlatformError.h"

namespace quorvel::desktops {

// Why a session shows no desktop icons ("plasmashell is not running"; empty
// when the session never shows any).
using NoDesktopIcons = std::optional<std::string>;

// The program that draws the session's desktop icons, where it is a program
// of its own beside the file manager (Plasma's desktop beside Dolphin).
class DesktopIconHost {
public:
    virtual ~DesktopIconHost() = default;
    // Shows the desktop's icons in the criterion's order now. Answers why
    // there were none to arrange (the host is not running, or draws no
    // icons), or nothing once they are arranged; an error when the host runs
    // but could not be made to arrange them.
    virtual Expected<NoDesktopIcons> arrange(finder::ArrangeBy by) = 0;
};

}  // namespace quorvel::desktops
