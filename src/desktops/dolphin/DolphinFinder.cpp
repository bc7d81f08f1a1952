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
                             desktops::DesktopIconHost* desktop, session::WindowSystem* compositor)
    : bus_(bus),
      windows_(windows),
      compositor_(compositor),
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

void DolphinFinder::pairByCaption(const std::vector<DolphinWindow>& unpaired,
                                  const std::vector<session::X11Window>& nativeTopFirst, std::vector<Drawn>& drawn) {
    const auto say = [this](const std::string& line) {
        if (notice_) notice_(line);
    };
    // A Wayland window's id is the compositor's, and Qt's id for it names nothing there: each window of a
    // Dolphin process goes with that process's one bus window whose caption its title shows.
    std::vector<std::pair<DolphinWindow, std::string>> captioned;
    for (const DolphinWindow& dolphin : unpaired) {
        auto caption = bus_.caption(dolphin);
        if (caption) {
            captioned.emplace_back(dolphin, *caption);
        } else {
            say("Skipped Dolphin's window " + dolphin.path + " of " + dolphin.service +
                ": its caption can't be read: " + caption.error().localizedDescription);
        }
    }
    std::set<std::string> placed;  // the bus windows paired or told of, by service and path
    for (const session::X11Window& window : nativeTopFirst) {
        const std::string caption = captionFromTitle(window.title);
        std::vector<const DolphinWindow*> candidates;
        for (const auto& [dolphin, its] : captioned) {
            if (processOf(dolphin.service) == window.processId && its == caption) candidates.push_back(&dolphin);
        }
        if (candidates.empty()) continue;  // not Dolphin's, or not one of these
        const auto twins = std::count_if(nativeTopFirst.begin(), nativeTopFirst.end(), [&](const session::X11Window& w) {
            return w.processId == window.processId && captionFromTitle(w.title) == caption;
        });
        for (const DolphinWindow* candidate : candidates) placed.insert(candidate->service + candidate->path);
        if (candidates.size() > 1 || twins > 1) {
            say("Skipped the Dolphin window \u201c" + window.title + "\u201d: " +
                std::to_string(std::max<std::size_t>(candidates.size(), static_cast<std::size_t>(twins))) +
                " windows of its process have that caption, and which is which can't be told without X11");
            continue;
        }
        drawn.push_back({*candidates.front(), window});
    }
    for (const auto& [dolphin, caption] : captioned) {
        if (placed.count(dolphin.service + dolphin.path) == 0) {
            say("Skipped the Dolphin window \u201c" + caption + "\u201d: the compositor lists no window of its "
                "process with that caption");
        }
    }
}

Expected<std::vector<DolphinFinder::Pane>> DolphinFinder::readPanes() {
    auto onBus = bus_.windows();
    if (!onBus) return onBus.error();
    // In a native Wayland session there may be no X11 display at all: only Dolphins under XWayland are on it.
    auto stack = windows_.windowsTopFirst();
    if (!stack && !compositor_) return stack.error();
    // Each bus window with the window it draws, the window system's top first: on X11 by the window's id.
    std::vector<Drawn> drawn;
    if (stack) {
        for (const session::X11Window& w : *stack) {
            for (const DolphinWindow& d : *onBus) {
                if (d.x11Id == w.id) drawn.push_back({d, w});
            }
        }
    }
    if (compositor_) {
        std::vector<DolphinWindow> unpaired;
        for (const DolphinWindow& d : *onBus) {
            const bool paired = std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& p) {
                return p.dolphin.service == d.service && p.dolphin.path == d.path;
            });
            if (!paired) unpaired.push_back(d);
        }
        if (!unpaired.empty()) {
            auto native = compositor_->windowsTopFirst();
            if (!native && drawn.empty()) return native.error();
            if (native) pairByCaption(unpaired, *native, drawn);
        }
    }
    // The frames on the accessibility bus are named by their captions, the windows by their titles.
    std::vector<session::X11Window> captioned;
    for (const Drawn& d : drawn) {
        captioned.push_back(d.window);
        captioned.back().title = captionFromTitle(d.window.title);
    }
    const std::vector<session::Place> places = session::readUserPlaces();
    // Each process's windows are read right after it is listed: a handle names a frame of the last listing.
    std::map<std::uint32_t, std::vector<Pane>> byWindow;
    std::set<unsigned> listed;
    for (const Drawn& first : drawn) {
        const unsigned process = processOf(first.dolphin.service);
        if (!listed.insert(process).second) continue;
        auto accessible = accessibility_.windowsOf(process);
        std::vector<session::ProgramWindow> paired;
        if (accessible) paired = session::pairTopFirst(captioned, *accessible, process);
        for (const Drawn& d : drawn) {
            if (processOf(d.dolphin.service) != process) continue;
            int handle = -1;
            for (const session::ProgramWindow& w : paired) {
                if (w.x11.id == d.window.id) handle = w.accessible.handle;
            }
            std::optional<PlatformError> unread;
            if (!accessible) unread = accessible.error();
            byWindow[d.window.id] = readWindow(d.dolphin, d.window, handle, unread, places);
        }
    }
    std::vector<Pane> panes;
    for (const Drawn& d : drawn) {
        const auto found = byWindow.find(d.window.id);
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
        left.folder = error("its widgets can't be read over the accessibility bus: a window that has just opened "
                            "comes onto it within a moment, but Dolphin reads whether accessibility is on only "
                            "when it starts, so one started before that never does (quit Dolphin and start it "
                            "again)");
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
    if (!stack && !compositor_) return stack.error();
    if (stack) {
        for (const session::X11Window& x : *stack) {
            for (const DolphinWindow& w : *windows) {
                if (w.x11Id == x.id) {
                    listed_.reset();
                    return bus_.openDirectory(w, fileUri(*canonical));
                }
            }
        }
    }
    if (compositor_) {
        // A native Wayland Dolphin: its top window, paired as a listing pairs it.
        auto panes = readPanes();
        if (panes && !panes->empty()) {
            listed_.reset();
            return bus_.openDirectory(panes->front().window, fileUri(*canonical));
        }
    }
    return error("Can't open " + *canonical + ": Dolphin is not running.");
}

// The window a script opens next comes to the front by itself; nothing here
// takes the focus from the user.
std::optional<PlatformError> DolphinFinder::activate() { return std::nullopt; }

}  // namespace quorvel::dolphin
