#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktops/common/DesktopTerms.h"
#include "desktops/common/FileManagerFinder.h"
#include "desktops/dolphin/DolphinBus.h"
#include "desktops/session/Accessibility.h"
#include "desktops/session/Breadcrumbs.h"
#include "desktops/session/SessionServices.h"
#include "finder/FinderDictionary.h"

namespace quorvel::dolphin {

// Finder's dictionary over KDE's Dolphin, windows only. Each pane of a
// Dolphin window is a Finder window: the left (or only) one has the
// window's id (X11's, or a Wayland compositor's), the right one of a split
// view that id with kRightPane added; the active pane (the one the window's
// title names) comes first. The windows are Dolphin's on the bus, ordered as
// X11 stacks them, then those of a Dolphin on Qt's Wayland platform in the
// compositor's order: each goes with the one bus window of its process that
// has its caption, and twins no one can tell apart are skipped; a pane's
// folder is read from its breadcrumbs over the accessibility bus and
// confirmed by the window, never guessed. Views and orders change live
// through the window's own actions, so nothing is typed and the focus never
// moves. Those actions set the active pane's view: while Dolphin shares one
// view among all folders (its default), the other pane is made to show it
// too; while each folder keeps its own, an inactive pane can't be sorted
// and says so. Dolphin keeps no view or order a script could read back: a
// pane answers what was set in it through here. The desktop is not
// Dolphin's: its icons are Plasma's, when plasmashell runs, and a session
// without it shows none.
class DolphinFinder final : public finder::FinderDictionary {
public:
    // X11 ids use 29 bits: the right pane's id is its window's with this bit set.
    static constexpr int kRightPane = 1 << 29;

    // `configFolder` holds Dolphin's dolphinrc ($XDG_CONFIG_HOME).
    DolphinFinder(DolphinBus& bus, session::WindowSystem& windows, session::Accessibility& accessibility,
                  std::string desktopFolder, std::string configFolder, desktops::Notice notice = {},
                  desktops::DesktopIconHost* desktop = nullptr, session::WindowSystem* compositor = nullptr);

    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::string> folderOf(int id) override;
    Expected<finder::ViewKind> viewKindOf(int id) override;
    Expected<std::optional<finder::ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> setView(int id, finder::ViewKind view) override;
    std::optional<PlatformError> setArrangement(int id, std::optional<finder::ArrangeBy> by) override;
    std::optional<PlatformError> cleanUp(int id, finder::ArrangeBy by) override;
    std::optional<PlatformError> openWindow(const std::string& path) override;
    std::optional<PlatformError> activate() override;
    // A listing never outlives its script: the next one may come when the user has moved on.
    std::optional<PlatformError> scriptEnded() override {
        listed_.reset();
        return desktop_.scriptEnded();
    }

private:
    struct Shown {
        finder::ViewKind view = finder::ViewKind::icon;
        std::optional<finder::ArrangeBy> arrangement;
    };
    // One pane of a Dolphin window, with what its breadcrumbs name.
    struct Pane {
        int id = 0;
        DolphinWindow window;
        std::string title;  // its window's, as X11 shows it
        int handle = -1;    // its window's on the accessibility bus; -1 when it has none there
        bool right = false;
        bool active = true;
        Expected<std::string> folder = std::string();
        std::string caption;  // what its window's title shows while it is the active pane
        std::optional<std::string> otherCaption;  // the other pane's, in a split view
    };
    // Every pane of every window, the top of the X11 stack first. A listing
    // answers again for a moment (one script step's questions), until
    // something is pressed or triggered here.
    Expected<std::vector<Pane>> panesFrontToBack();
    Expected<std::vector<Pane>> readPanes();
    // A bus window and the window it draws.
    struct Drawn {
        DolphinWindow dolphin;
        session::X11Window window;
    };
    // Pairs the bus windows not on X11 with the compositor's windows (top first) by process and caption,
    // appending the pairs to `drawn`; says why a window that can't be paired exactly is skipped.
    void pairByCaption(const std::vector<DolphinWindow>& unpaired, const std::vector<session::X11Window>& nativeTopFirst,
                       std::vector<Drawn>& drawn);
    // The panes of one window, the active one first; `handle` is its frame's in the last listing.
    std::vector<Pane> readWindow(const DolphinWindow& dolphin, const session::X11Window& x, int handle,
                                 const std::optional<PlatformError>& unread, const std::vector<session::Place>& places);
    Expected<Pane> pane(int id);
    // What the pane's breadcrumbs show, once the window confirms it shows that folder.
    Expected<std::string> confirmFolder(const Pane& pane, const Expected<std::string>& shown);
    std::optional<PlatformError> trigger(const Pane& pane, const std::vector<std::string>& actions);
    std::optional<PlatformError> sortPane(int id, finder::ArrangeBy by);

    DolphinBus& bus_;
    session::WindowSystem& windows_;
    session::WindowSystem* compositor_;  // a native Wayland session's own window list, when there is one
    session::Accessibility& accessibility_;
    std::string desktopFolder_;
    std::string configFolder_;
    desktops::Notice notice_;
    desktops::DesktopTerms desktop_;
    std::map<int, Shown> shown_;
    std::optional<std::vector<Pane>> listed_;
    std::chrono::steady_clock::time_point listedAt_{};
};

// A Dolphin window's caption from its X11 title ("Work — Dolphin").
std::string captionFromTitle(const std::string& title);

}  // namespace quorvel::dolphin
