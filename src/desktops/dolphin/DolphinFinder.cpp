#include "desktops/dolphin/DolphinFinder.h"

#include <algorithm>

#include "desktops/common/FileManagerFinder.h"
#include "desktops/dolphin/DolphinTerms.h"
#include "finder/FinderModel.h"

namespace quorvel::dolphin {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

}  // namespace

DolphinFinder::DolphinFinder(DolphinBus& bus, session::WindowSystem& windows, std::string desktopFolder,
                             desktops::DesktopIconHost* desktop, std::function<void(const std::string&)> notice)
    : bus_(bus), windows_(windows), desktopFolder_(std::move(desktopFolder)), desktop_(desktop, std::move(notice)) {}

Expected<std::vector<DolphinFinder::Listed>> DolphinFinder::windowsFrontToBack() {
    auto onBus = bus_.windows();
    if (!onBus) return onBus.error();
    auto stack = windows_.windowsTopFirst();
    if (!stack) return stack.error();
    // The bus knows Dolphin's windows but not their order; X11 knows the order.
    std::vector<Listed> ordered;
    for (const session::X11Window& x : *stack) {
        const auto found = std::find_if(onBus->begin(), onBus->end(),
                                        [&](const DolphinWindow& w) { return w.x11Id == x.id; });
        if (found != onBus->end()) ordered.push_back({*found, x.title});
    }
    return ordered;
}

Expected<DolphinFinder::Listed> DolphinFinder::listed(int id) {
    auto windows = windowsFrontToBack();
    if (!windows) return windows.error();
    for (Listed& w : *windows) {
        if (static_cast<int>(w.window.x11Id) == id) return std::move(w);
    }
    return error("Can't get Finder window id " + std::to_string(id) + ".");
}

Expected<DolphinWindow> DolphinFinder::window(int id) {
    auto found = listed(id);
    if (!found) return found.error();
    return std::move(found->window);
}

Expected<std::vector<int>> DolphinFinder::windowIdsFrontToBack() {
    desktop_.windowsListed();
    auto windows = windowsFrontToBack();
    if (!windows) return windows.error();
    std::vector<int> ids;
    for (const Listed& w : *windows) ids.push_back(static_cast<int>(w.window.x11Id));
    return ids;
}

Expected<std::string> DolphinFinder::folderOf(int id) {
    if (id == kDesktopWindowId) return desktopFolder_;
    auto dolphin = listed(id);
    if (!dolphin) return dolphin.error();
    const std::optional<std::string> folder = folderFromDolphinTitle(dolphin->title);
    if (!folder) {
        return error("Can't get the folder of the Dolphin window \u201c" + dolphin->title +
                     "\u201d: its title shows no full path (turn on Dolphin's \u201cShow full path inside "
                     "title bar\u201d).");
    }
    // A title is only text: the window itself confirms that it shows the folder.
    auto open = bus_.isUrlOpen(dolphin->window, fileUri(*folder));
    if (!open) return open.error();
    if (!*open) return error("The Dolphin window \u201c" + dolphin->title + "\u201d does not show " + *folder + ".");
    return *folder;
}

Expected<ViewKind> DolphinFinder::viewKindOf(int id) {
    if (id != kDesktopWindowId) {
        if (auto dolphin = window(id); !dolphin) return dolphin.error();
    }
    const auto shown = shown_.find(id);
    return shown != shown_.end() ? shown->second.view : ViewKind::icon;
}

Expected<std::optional<ArrangeBy>> DolphinFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktop_.arrangement();
    if (auto dolphin = window(id); !dolphin) return dolphin.error();
    const auto shown = shown_.find(id);
    return shown != shown_.end() ? shown->second.arrangement : std::nullopt;
}

std::optional<PlatformError> DolphinFinder::trigger(const DolphinWindow& window,
                                                    const std::vector<std::string>& actions) {
    for (const std::string& action : actions) {
        if (auto failed = bus_.activateAction(window, action)) return failed;
    }
    return std::nullopt;
}

std::optional<PlatformError> DolphinFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) {
        if (view != ViewKind::icon) return error("The desktop is always shown in icon view.");
        return std::nullopt;
    }
    auto dolphin = window(id);
    if (!dolphin) return dolphin.error();
    if (auto failed = trigger(*dolphin, {viewAction(view)})) return failed;
    shown_[id].view = view;
    return std::nullopt;
}

std::optional<PlatformError> DolphinFinder::sortWindow(int id, ArrangeBy by) {
    auto dolphin = window(id);
    if (!dolphin) return dolphin.error();
    if (auto failed = trigger(*dolphin, sortActions(by))) return failed;
    shown_[id].arrangement = by;
    return std::nullopt;
}

std::optional<PlatformError> DolphinFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
    if (id == kDesktopWindowId) return desktop_.setArrangement(by);
    // Dolphin always keeps a view sorted: "not arranged" leaves its order as it is.
    if (!by) return std::nullopt;
    return sortWindow(id, *by);
}

std::optional<PlatformError> DolphinFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return desktop_.cleanUp(by);
    // Dolphin sorts as the action is triggered: the window shows the order at once.
    return sortWindow(id, by);
}

std::optional<PlatformError> DolphinFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!desktops::isFolder(*canonical)) {
        return error(*canonical + " is not a folder; only folders open in a window here.");
    }
    auto windows = windowsFrontToBack();
    if (!windows) return windows.error();
    if (windows->empty()) return error("Can't open " + *canonical + ": Dolphin is not running.");
    return bus_.openDirectory(windows->front().window, fileUri(*canonical));
}

// The window a script opens next comes to the front by itself; nothing here
// takes the focus from the user.
std::optional<PlatformError> DolphinFinder::activate() { return std::nullopt; }

}  // namespace quorvel::dolphin
