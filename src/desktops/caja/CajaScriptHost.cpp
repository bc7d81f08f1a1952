#include "desktops/caja/CajaScriptHost.h"

#include "xdg/XdgPaths.h"

namespace quorvel::caja {

CajaPlaces userPlaces() {
    const std::string home = xdg::homeDirectory();
    std::vector<std::string> standard;
    for (const auto& [variable, fallback] : {std::pair{"XDG_DOCUMENTS_DIR", "Documents"},
                                            {"XDG_DOWNLOAD_DIR", "Downloads"}, {"XDG_MUSIC_DIR", "Music"},
                                            {"XDG_PICTURES_DIR", "Pictures"}, {"XDG_VIDEOS_DIR", "Videos"},
                                            {"XDG_TEMPLATES_DIR", "Templates"}, {"XDG_PUBLICSHARE_DIR", "Public"}}) {
        standard.push_back(xdg::userDirectory(variable, fallback));
    }
    return {home, xdg::desktopDirectory(), std::move(standard), xdg::stateDirectory() + "/caja-opened-folders",
            xdg::configHome() + "/caja/desktop-metadata"};
}

CajaScriptHost::CajaScriptHost(finder::Sleeper sleeper)
    : finder_({windows_, metadata_, bus_}, userPlaces()), sleeper_(std::move(sleeper)) {}

std::optional<std::string> CajaScriptHost::delay(double seconds) {
    // Caja keeps going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}

}  // namespace quorvel::caja
