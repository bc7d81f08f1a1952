#include "desktops/common/FileManagerFinder.h"

#include <sys/stat.h>

#include "finder/FinderModel.h"

namespace quorvel::desktops {

using finder::ArrangeBy;
using finder::ViewKind;
using session::ProgramWindow;

namespace {

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// How long a listing of the windows answers again: the questions of one
// script step come well within it, a window the user opens next does not.
constexpr auto kListingLasts = std::chrono::milliseconds(500);

}  // namespace

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileManagerFinder::FileManagerFinder(SessionServices services, FileManagerIdentity identity, std::string desktopFolder)
    : windows_(services.windows),
      accessibility_(services.accessibility),
      trackedMetadata_(services.metadata),
      bus_(services.bus),
      identity_(std::move(identity)),
      desktopFolder_(std::move(desktopFolder)),
      notice_(std::move(services.notice)) {}

Expected<std::vector<ProgramWindow>> FileManagerFinder::programWindows() {
    const auto now = std::chrono::steady_clock::now();
    if (listed_ && now - listedAt_ < kListingLasts) return *listed_;
    auto windows = listProgramWindows();
    if (windows) {
        listed_ = *windows;
        listedAt_ = now;
    }
    return windows;
}

Expected<std::vector<ProgramWindow>> FileManagerFinder::listProgramWindows() {
    // Only the process behind the file manager's own name: a look-alike window of another program is never taken.
    if (auto missing = bus_.unreachable()) {
        return error("Can't find " + identity_.name + "'s windows: " + missing->localizedDescription);
    }
    const std::optional<unsigned> process = bus_.processOf(identity_.busName);
    if (!process) return std::vector<ProgramWindow>{};
    // A stopped or hung program would hold the accessibility read up, then seem to have no windows.
    if (auto silent = checkAnswering()) return *silent;
    auto accessible = accessibility_.windowsOf(*process);
    if (!accessible) return accessible.error();
    auto stack = windows_.windowsTopFirst();
    if (!stack) return stack.error();
    return session::pairTopFirst(*stack, *accessible, *process);
}

Expected<std::vector<ProgramWindow>> FileManagerFinder::folderWindows() {
    auto all = programWindows();
    if (!all) return all.error();
    std::vector<ProgramWindow> own;
    for (ProgramWindow& w : *all) {
        if (isFolderWindow(w.x11)) own.push_back(std::move(w));
    }
    return own;
}

Expected<ProgramWindow> FileManagerFinder::folderWindow(int id) {
    auto windows = folderWindows();
    if (!windows) return windows.error();
    for (ProgramWindow& w : *windows) {
        if (static_cast<int>(w.x11.id) == id) return std::move(w);
    }
    return error("Can't get Finder window id " + std::to_string(id) + ".");
}

Expected<std::string> FileManagerFinder::folderOfWindow(const ProgramWindow& window) {
    auto shown = accessibility_.folderShown(window.accessible.handle, identity_.folderWidget);
    std::string why;
    if (!shown) {
        why = shown.error().localizedDescription;
    } else if (!isFolder(*shown)) {
        why = "the folder it shows, " + *shown + ", wasn't found";
    } else {
        return *shown;
    }
    const std::string message = "Skipped the " + identity_.name + " window \u201c" + window.x11.title + "\u201d: " + why;
    if (notice_) notice_(message);
    return error(message + ".");
}

Expected<std::vector<int>> FileManagerFinder::windowIdsFrontToBack() {
    auto windows = folderWindows();
    if (!windows) return windows.error();
    std::vector<int> ids;
    for (const ProgramWindow& w : *windows) ids.push_back(static_cast<int>(w.x11.id));
    return ids;
}

Expected<std::string> FileManagerFinder::folderOf(int id) {
    if (id == kDesktopWindowId) return desktopFolder_;
    auto window = folderWindow(id);
    if (!window) return window.error();
    return folderOfWindow(*window);
}

Expected<ViewKind> FileManagerFinder::viewKindOf(int id) {
    if (id == kDesktopWindowId) return ViewKind::icon;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    auto value = metadata_.get(*folder, identity_.viewKey);
    if (!value) return value.error();
    return viewKindFrom(*value);
}

Expected<std::optional<ArrangeBy>> FileManagerFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktopArrangement_;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    return folderArrangement(*folder);
}

std::optional<PlatformError> FileManagerFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) {
        if (view != ViewKind::icon) return error("The desktop is always shown in icon view.");
        return std::nullopt;
    }
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    // Settings its window would never show are not written.
    return metadata_.set(*folder, identity_.viewKey, viewValue(view));
}

std::optional<PlatformError> FileManagerFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
    if (id == kDesktopWindowId) {
        // Arranging lays the desktop out at once, as the stand-in's desktop does.
        if (by) {
            if (auto failed = arrangeDesktop(*by)) return failed;
        }
        desktopArrangement_ = by;
        return std::nullopt;
    }
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    // These file managers always keep a folder sorted: "not arranged" leaves its order as it is.
    if (!by) return std::nullopt;
    return sortFolder(*folder, *by);
}

std::optional<PlatformError> FileManagerFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return arrangeDesktop(by);
    auto window = folderWindow(id);
    if (!window) return window.error();
    auto folder = folderOfWindow(*window);
    if (!folder) return folder.error();
    // A window only shows its folder sorted, so cleaning up by a criterion sorts the folder by it.
    if (auto failed = sortFolder(*folder, by)) return failed;
    auto stored = folderArrangement(*folder);
    if (!stored) return stored.error();
    if (*stored != by) return error("The new order of " + *folder + " did not stay in its settings.");
    // Nothing of its view and order changed (in this script or before), and no
    // earlier reload of it failed: its windows already show them.
    const bool changed = trackedMetadata_.takeChange(*folder);
    const bool owed = orderOwed(*folder);
    if (!changed && !owed) return std::nullopt;
    std::optional<PlatformError> failed = showSorted(*window, *folder);
    if (!failed) {
        // A reload that took the window elsewhere has not shown the folder's new order.
        auto after = folderOfWindow(*window);
        if (!after) {
            failed = after.error();
        } else if (*after != *folder) {
            failed = error("The " + identity_.name + " window on " + *folder + " showed " + *after +
                           " after reloading.");
        }
    }
    // The settings now hold the order whether or not the window showed it, so a
    // failure is written down beside them: the next clean-up reloads again.
    if (failed.has_value() != owed) {
        (void)metadata_.set(*folder, kOrderNotShownKey, failed ? "true" : "");
        trackedMetadata_.takeChange(*folder);
    }
    return failed;
}

std::optional<PlatformError> FileManagerFinder::checkAnswering() {
    if (auto silent = bus_.ping(identity_.busName)) {
        return error(identity_.name + " does not answer, so nothing was sorted (" + silent->description + ")");
    }
    return std::nullopt;
}

bool FileManagerFinder::orderOwed(const std::string& folder) {
    auto owed = metadata_.get(folder, kOrderNotShownKey);
    return owed && *owed && !(*owed)->empty();
}

std::optional<PlatformError> FileManagerFinder::press(const ProgramWindow& window, const session::Control& control) {
    listed_.reset();  // the window may show another folder, or be gone
    if (auto failed = accessibility_.press(window.accessible.handle, control)) {
        return error("Can't make the " + identity_.name + " window \u201c" + window.x11.title +
                     "\u201d show its new order: " + failed->localizedDescription);
    }
    return std::nullopt;
}

std::optional<PlatformError> FileManagerFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!isFolder(*canonical)) {
        return error(*canonical + " is not a folder; only folders open in a window here.");
    }
    listed_.reset();  // a new window is on its way
    return openFolder(*canonical);
}

// The window a script opens next comes to the front by itself; nothing here
// takes the focus from the user.
std::optional<PlatformError> FileManagerFinder::activate() { return std::nullopt; }

std::optional<std::string> frontmostApplication(session::WindowSystem& windows, const std::string& fileManagerClass) {
    auto active = windows.activeWindow();
    if (!active || *active == 0) return std::nullopt;
    auto all = windows.windowsTopFirst();
    if (!all) return std::nullopt;
    for (const session::X11Window& w : *all) {
        if (w.id != *active) continue;
        if (w.wmClass == fileManagerClass) return std::string(finder::kFinderBundleId);
        return w.wmClass.empty() ? std::nullopt : std::optional<std::string>(w.wmClass);
    }
    return std::nullopt;
}

}  // namespace quorvel::desktops
