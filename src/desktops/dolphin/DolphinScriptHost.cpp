#include "desktops/dolphin/DolphinScriptHost.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktops/dolphin/DolphinTerms.h"
#include "xdg/XdgPaths.h"

namespace quorvel::dolphin {

DolphinScriptHost::DolphinScriptHost(finder::Sleeper sleeper)
    : finder_(bus_, windows_, xdg::desktopDirectory()), sleeper_(std::move(sleeper)) {}

std::optional<std::string> DolphinScriptHost::delay(double seconds) {
    // Dolphin keeps going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}

bool dolphinRunning() {
    GioDolphinBus bus;
    auto services = bus.services();
    return services && !services->empty();
}

std::optional<PlatformError> prepareDolphin(const std::string& configHome) {
    const std::string file = configHome + "/dolphinrc";
    std::stringstream text;
    if (std::ifstream in(file); in) text << in.rdbuf();
    const std::string wanted = configWithEntry(text.str(), "General", "ShowFullPathInTitlebar", "true");
    if (wanted == text.str()) return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(configHome, ignored);
    // Written beside it and renamed over it, so a reader never sees half a file.
    const std::string fresh = file + ".quorvel-new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << wanted;
        if (!out.flush()) return PlatformError::withMessage("Can't write Dolphin's settings " + fresh + ".");
    }
    std::error_code renamed;
    std::filesystem::rename(fresh, file, renamed);
    if (renamed) return PlatformError::withMessage("Can't replace Dolphin's settings " + file + ": " + renamed.message());
    return std::nullopt;
}

}  // namespace quorvel::dolphin
