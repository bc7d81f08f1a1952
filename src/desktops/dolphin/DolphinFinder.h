#pragma once

#include <map>
#include <optional>
#include <string>

#include "desktops/common/DesktopTerms.h"
#include "desktops/dolphin/DolphinBus.h"
#include "desktops/session/SessionServices.h"
#include "finder/FinderDictionary.h"

namespace quorvel::dolphin {

// Finder's dictionary over KDE's Dolphin, windows only. The windows are
// Dolphin's on the bus, ordered as X11 stacks them; a window's folder is its
// full-path title, confirmed by asking the window whether it shows it. Views
// and orders change live through the window's own actions, so nothing is
// typed and the focus never moves. Dolphin keeps no view or order a script
// could read back: a window answers what was set in it through here.
// The desktop is not Dolphin's: its icons are Plasma's, when plasmashell
// runs, and a session without it shows none.
class DolphinFinder final : public finder::FinderDictionary {
public:
    DolphinFinder(DolphinBus& bus, session::WindowSystem& windows, std::string desktopFolder,
                  desktops::DesktopIconHost* desktop = nullptr, std::function<void(const std::string&)> notice = {});

    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::string> folderOf(int id) override;
    Expected<finder::ViewKind> viewKindOf(int id) override;
    Expected<std::optional<finder::ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> setView(int id, finder::ViewKind view) override;
    std::optional<PlatformError> setArrangement(int id, std::optional<finder::ArrangeBy> by) override;
    std::optional<PlatformError> cleanUp(int id, finder::ArrangeBy by) override;
    std::optional<PlatformError> openWindow(const std::string& path) override;
    std::optional<PlatformError> activate() override;
    std::optional<PlatformError> scriptEnded() override { return desktop_.scriptEnded(); }

private:
    struct Shown {
        finder::ViewKind view = finder::ViewKind::icon;
        std::optional<finder::ArrangeBy> arrangement;
    };
    // A window of Dolphin's with the title X11 shows for it.
    struct Listed {
        DolphinWindow window;
        std::string title;
    };
    // Dolphin's windows, the top of the X11 stack first.
    Expected<std::vector<Listed>> windowsFrontToBack();
    Expected<Listed> listed(int id);
    Expected<DolphinWindow> window(int id);
    std::optional<PlatformError> trigger(const DolphinWindow& window, const std::vector<std::string>& actions);
    std::optional<PlatformError> sortWindow(int id, finder::ArrangeBy by);

    DolphinBus& bus_;
    session::WindowSystem& windows_;
    std::string desktopFolder_;
    desktops::DesktopTerms desktop_;
    std::map<int, Shown> shown_;
};

}  // namespace quorvel::dolphin
