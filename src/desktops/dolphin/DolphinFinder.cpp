#include "desktops/dolphin/DolphinFinder.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "desktops/dolphin/DolphinTerms.h"
#include "desktops/session/ProgramWindows.h"
#include "finder/FinderModel.h"

namespace quorvel::dolphin {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;
using session::FolderWidget;

// Showing or hiding the status bar makes a window's views read their view settings again.
constexpr const char* kRereadViewsAction = "options_show_statusbar";
// How long a listing answers again: the questions of one script step come well within it.
constexpr auto kListingLasts = std::chrono::milliseconds(500);

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

unsigned processOf(const std::string& service) {
    return static_cast<unsigned>(std::strtoul(service.c_str() + std::string(kDolphinBusPrefix).size(), nullptr, 10));
}

std::string paneName(bool right, const std::string& title) {
    return std::string(right ? "the right pane of the Dolphin window \u201c" : "the Dolphin window \u201c") + title +
           "\u201d";
}

}  // namespace

std::string captionFromTitle(const std::string& title) {
    static const std::string suffix = " \u2014 Dolphin";
    if (title.size() > suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return title.substr(0, title.size() - suffix.size());
    }
    return title;
}

DolphinFinder::DolphinFinder(DolphinBus& bus, session::WindowSystem& windows, session::Accessibility& accessibility,
                             std::string desktopFolder, std::string configFolder, desktops::Notice notice,
                             desktops::DesktopIconHost* desktop)
    : bus_(bus),
      windows_(windows),
      accessibility_(accessibility),
      desktopFolder_(std::move(desktopFolder)),
      configFolder_(std::move(configFolder)),
      notice_(notice),
      desktop_(desktop, std::move(notice)) {}

Expected<std::string> DolphinFinder::confirmFolder(const Pane& pane, const Expected<std::string>& shown) {
    if (!shown) return shown.error();
    // The breadcrumbs were mapped through the places; the window itself confirms the folder.
    auto open = bus_.isUrlOpen(pane.window, fileUri(*shown));
    if (!open) return open.error();
    if (!*open) return error("the folder its breadcrumbs show, " + *shown + ", is not open in it");
    return *shown;
}

Expected<std::vector<DolphinFinder::Pane>> DolphinFinder::panesFrontToBack() {
    if (listed_ && std::chrono::steady_clock::now() - listedAt_ < kListingLasts) return *listed_;
    auto panes = readPanes();
    if (panes) {
        listed_ = *panes;
        listedAt_ = std::chrono::steady_clock::now();  // from when it was read whole
    }
    return panes;
}

Expected<std::vector<DolphinFinder::Pane>> DolphinFinder::readPanes() {
    auto onBus = bus_.windows();
    if (!onBus) return onBus.error();
    auto stack = windows_.windowsTopFirst();
    if (!stack) return stack.error();
    // The frames on the accessibility bus are named by their captions, the X11 windows by their titles;
    // only the windows Dolphin lists on its bus are paired with them.
    std::vector<session::X11Window> captioned;
    for (const session::X11Window& w : *stack) {
        const bool listed = std::any_of(onBus->begin(), onBus->end(), [&](const DolphinWindow& d) { return d.x11Id == w.id; });
        if (!listed) continue;
        captioned.push_back(w);
        captioned.back().title = captionFromTitle(w.title);
    }
    const std::vector<session::Place> places = session::readUserPlaces();
    // Each process's windows are read right after it is listed: a handle names a frame of the last listing.
    std::map<std::uint32_t, std::vector<Pane>> byWindow;
    std::set<unsigned> listed;
    for (const DolphinWindow& first : *onBus) {
        const unsigned process = processOf(first.service);
        if (!listed.insert(process).second) continue;
        auto accessible = accessibility_.windowsOf(process);
        std::vector<session::ProgramWindow> paired;
        if (accessible) paired = session::pairTopFirst(captioned, *accessible, process);
        for (const DolphinWindow& dolphin : *onBus) {
            if (processOf(dolphin.service) != process) continue;
            const auto x = std::find_if(stack->begin(), stack->end(),
                                        [&](const session::X11Window& w) { return w.id == dolphin.x11Id; });
            if (x == stack->end()) continue;
            int handle = -1;
            for (const session::ProgramWindow& w : paired) {
                if (w.x11.id == x->id) handle = w.accessible.handle;
            }
            std::optional<PlatformError> unread;
            if (!accessible) unread = accessible.error();
            byWindow[x->id] = readWindow(dolphin, *x, handle, unread, places);
        }
    }
    std::vector<Pane> panes;
    for (const session::X11Window& x : *stack) {
        const auto found = byWindow.find(x.id);
        if (found != byWindow.end()) panes.insert(panes.end(), found->second.begin(), found->second.end());
    }
    return panes;
}

std::vector<DolphinFinder::Pane> DolphinFinder::readWindow(const DolphinWindow& dolphin, const session::X11Window& x,
                                                           int handle, const std::optional<PlatformError>& unread,
                                                           const std::vector<session::Place>& places) {
    Pane left;
    left.id = static_cast<int>(x.id);
    left.window = dolphin;
    left.title = x.title;
    left.handle = handle;
    if (unread) {
        left.folder = *unread;
        return {left};
    }
    if (handle < 0) {
        left.folder = error("its widgets can't be read over the accessibility bus (Dolphin reads whether "
                            "accessibility is on when it starts: quit Dolphin and start it again)");
        return {left};
    }
    left.folder = confirmFolder(left, accessibility_.folderShown(handle, FolderWidget::breadcrumbs));
    if (left.folder) left.caption = session::captionOf(*left.folder, places);
    auto rightShown = accessibility_.folderShown(handle, FolderWidget::rightBreadcrumbs);
    if (!rightShown && rightShown.error().localizedDescription == session::kNoSecondPane) return {left};
    Pane right = left;
    right.id = left.id + kRightPane;
    right.right = true;
    right.folder = confirmFolder(right, rightShown);
    right.caption = right.folder ? session::captionOf(*right.folder, places) : "";
    left.otherCaption = right.caption;
    right.otherCaption = left.caption;
    // The window's title is the active pane's caption; while both captions are one, the left is taken.
    const std::string now = captionFromTitle(x.title);
    right.active = right.folder && now == right.caption && now != left.caption;
    left.active = !right.active;
    if (right.active) return {right, left};
    return {left, right};
}

Expected<DolphinFinder::Pane> DolphinFinder::pane(int id) {
    auto panes = panesFrontToBack();
    if (!panes) return panes.error();
    for (Pane& p : *panes) {
        if (p.id == id) return std::move(p);
    }
    return error("Can't get Finder window id " + std::to_string(id) + ".");
}

Expected<std::vector<int>> DolphinFinder::windowIdsFrontToBack() {
    desktop_.windowsListed();
    auto panes = panesFrontToBack();
    if (!panes) return panes.error();
    std::vector<int> ids;
    for (const Pane& p : *panes) ids.push_back(p.id);
    return ids;
}

Expected<std::string> DolphinFinder::folderOf(int id) {
    if (id == kDesktopWindowId) return desktopFolder_;
    auto found = pane(id);
    if (!found) return found.error();
    if (found->folder) return *found->folder;
    const std::string message = "Skipped " + paneName(found->right, found->title) + ": " +
                                found->folder.error().localizedDescription;
    if (notice_) notice_(message);
    return error(message + ".");
}

Expected<ViewKind> DolphinFinder::viewKindOf(int id) {
    if (id != kDesktopWindowId) {
        if (auto found = pane(id); !found) return found.error();
    }
    const auto shown = shown_.find(id);
    return shown != shown_.end() ? shown->second.view : ViewKind::icon;
}

Expected<std::optional<ArrangeBy>> DolphinFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktop_.arrangement();
    if (auto found = pane(id); !found) return found.error();
    const auto shown = shown_.find(id);
    return shown != shown_.end() ? shown->second.arrangement : std::nullopt;
}

std::optional<PlatformError> DolphinFinder::trigger(const Pane& pane, const std::vector<std::string>& actions) {
    // Actions change what a pane shows, not which folder: the listing still holds.
    const auto run = [&](const std::vector<std::string>& names) -> std::optional<PlatformError> {
        for (const std::string& action : names) {
            if (auto failed = bus_.activateAction(pane.window, action)) return failed;
        }
        return std::nullopt;
    };
    if (!pane.otherCaption) return run(actions);
    if (dolphinSharesOneView(configFolder_)) {
        // The window's actions set the one view every folder shares, through its active pane; the other
        // pane takes it when the window's views read their settings again, as showing or hiding the
        // status bar makes them do. Shown twice over, the status bar is as it was.
        if (auto failed = run(actions)) return failed;
        return run({kRereadViewsAction, kRereadViewsAction});
    }
    // Each folder keeps a view of its own, and only the active pane's is set by the window's actions.
    if (pane.active && pane.caption != *pane.otherCaption) return run(actions);
    return error("Dolphin keeps a view for each folder, and its window “" + pane.title +
                 "” takes a new order only in its active pane, so " + *pane.folder +
                 " in its other pane was left as it was");
}

std::optional<PlatformError> DolphinFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) {
        if (view != ViewKind::icon) return error("The desktop is always shown in icon view.");
        return std::nullopt;
    }
    auto found = pane(id);
    if (!found) return found.error();
    if (!found->folder) return found->folder.error();
    if (auto failed = trigger(*found, {viewAction(view)})) return failed;
    shown_[id].view = view;
    return std::nullopt;
}

std::optional<PlatformError> DolphinFinder::sortPane(int id, ArrangeBy by) {
    auto found = pane(id);
    if (!found) return found.error();
    if (!found->folder) return found->folder.error();
    if (auto failed = trigger(*found, sortActions(by))) return failed;
    shown_[id].arrangement = by;
    return std::nullopt;
}

std::optional<PlatformError> DolphinFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
    if (id == kDesktopWindowId) return desktop_.setArrangement(by);
    // Dolphin always keeps a view sorted: "not arranged" leaves its order as it is.
    if (!by) return std::nullopt;
    return sortPane(id, *by);
}

std::optional<PlatformError> DolphinFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return desktop_.cleanUp(by);
    // Dolphin sorts as the action is triggered: the pane shows the order at once.
    return sortPane(id, by);
}

std::optional<PlatformError> DolphinFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!desktops::isFolder(*canonical)) {
        return error(*canonical + " is not a folder; only folders open in a window here.");
    }
    auto windows = bus_.windows();
    if (!windows) return windows.error();
    auto stack = windows_.windowsTopFirst();
    if (!stack) return stack.error();
    for (const session::X11Window& x : *stack) {
        for (const DolphinWindow& w : *windows) {
            if (w.x11Id == x.id) {
                listed_.reset();
                return bus_.openDirectory(w, fileUri(*canonical));
            }
        }
    }
    return error("Can't open " + *canonical + ": Dolphin is not running.");
}

// The window a script opens next comes to the front by itself; nothing here
// takes the focus from the user.
std::optional<PlatformError> DolphinFinder::activate() { return std::nullopt; }

}  // namespace quorvel::dolphin
