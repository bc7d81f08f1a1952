#include "desktops/common/FileManagerFinder.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "finder/FinderModel.h"

namespace quorvel::desktops {

using finder::ArrangeBy;
using finder::ViewKind;
using session::ProgramWindow;

namespace {

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// How long a file manager gets to show a window it was asked to open (a cold
// start included), and how often it is looked for meanwhile.
constexpr int kNewWindowPatienceSeconds = 10;
constexpr int kNewWindowPollsPerSecond = 10;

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
      order_(services.order != nullptr ? *services.order : stacking_),
      accessibility_(services.accessibility),
      trackedMetadata_(services.metadata),
      bus_(services.bus),
      identity_(std::move(identity)),
      desktopFolder_(std::move(desktopFolder)),
      notice_(std::move(services.notice)),
      wait_(std::move(services.wait)) {}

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
    auto ordered = order_.topFirst(*accessible, *process);
    if (!ordered) return ordered.error();
    if (auto none = noneFound(*ordered, accessible->size())) return *none;
    return std::move(ordered->topFirst);
}

// The file manager runs and has windows, yet none could be put in order: that
// is not "no window is open", and the user is told why where it is known.
std::optional<PlatformError> FileManagerFinder::noneFound(const session::OrderedWindows& ordered,
                                                          std::size_t accessible) const {
    if (!ordered.topFirst.empty()) return std::nullopt;
    std::size_t listed = 0;
    for (const session::X11Window& w : ordered.unmatched) listed += isFolderWindow(w) ? 1 : 0;
    if (accessible == 0 && listed == 0) return std::nullopt;
    const std::string start = identity_.name + " is running, but none of its windows could be found: ";
    const auto windows = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " window" : " windows"); };
    if (accessible == 0) {
        return error(start + ordered.source + " holds " + windows(listed) + " of it and the accessibility bus none " +
                     "(is accessibility on? A program started before it was turned on may have to be started again).");
    }
    if (listed > 0) {
        return error(start + "the accessibility bus shows " + windows(accessible) + " of it and " + ordered.source +
                     " " + windows(listed) + ", none of the same title.");
    }
    return error(start + "the accessibility bus shows " + windows(accessible) + " of it and " + ordered.source +
                 " none" +
                 (ordered.source == "the X11 stacking order" ? " (they may be Wayland windows, which X11 does not list)."
                                                             : "."));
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
    viewChanged_ = trackedMetadata_.keyChanged(*folder, identity_.viewKey);
    const bool changed = trackedMetadata_.takeChange(*folder);
    const bool owed = orderOwed(*folder);
    orderWasOwed_ = owed;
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

// As Finder does: a folder that a window already shows is shown in that
// window, brought to the front; otherwise a new window opens, and comes to the
// front too (some window managers open it behind the active one). The user
// asked to see the folder, so this is the one place that moves the focus.
std::optional<PlatformError> FileManagerFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!isFolder(*canonical)) {
        return error(*canonical + " is not a folder; only folders open in a window here.");
    }
    if (auto shown = windowShowing(*canonical)) {
        bringToFront(*shown);
        return std::nullopt;
    }
    std::vector<std::uint32_t> before;
    if (auto windows = folderWindows()) {
        for (const ProgramWindow& w : *windows) before.push_back(w.x11.id);
    }
    listed_.reset();  // a new window is on its way
    if (auto failed = openFolder(*canonical)) return failed;
    auto opened = newWindowShowing(*canonical, before);
    if (!opened) return opened.error();
    bringToFront(*opened);
    return std::nullopt;
}

std::optional<ProgramWindow> FileManagerFinder::windowShowing(const std::string& folder,
                                                              const std::vector<std::uint32_t>& leftOut) {
    auto windows = folderWindows();
    if (!windows) return std::nullopt;
    for (ProgramWindow& w : *windows) {
        if (std::find(leftOut.begin(), leftOut.end(), w.x11.id) != leftOut.end()) continue;
        auto shown = accessibility_.folderShown(w.accessible.handle, identity_.folderWidget);
        if (!shown) continue;
        auto canonical = finder::canonicalPath(*shown);
        if (canonical && *canonical == folder) return std::move(w);
    }
    return std::nullopt;
}

// The script looks for the folder's window right after opening it: the
// window must be there by then, or the script would take another for it.
Expected<ProgramWindow> FileManagerFinder::newWindowShowing(const std::string& folder,
                                                            const std::vector<std::uint32_t>& before) {
    for (int poll = 0;; ++poll) {
        listed_.reset();  // each look must see the windows as they are now
        if (auto opened = windowShowing(folder, before)) return std::move(*opened);
        if (poll == kNewWindowPatienceSeconds * kNewWindowPollsPerSecond) break;
        if (wait_) wait_(1.0 / kNewWindowPollsPerSecond);
    }
    return error(identity_.name + " was asked to open " + folder + ", but no window of its showed it within " +
                 std::to_string(kNewWindowPatienceSeconds) + " seconds.");
}

// A window that stays behind still shows its folder in the new order: that
// is said, and the alignment goes on.
void FileManagerFinder::bringToFront(const ProgramWindow& window) {
    listed_.reset();  // the order and the active window change
    if (auto refused = windows_.bringToFront(window.x11.id); refused && notice_) {
        notice_("Could not bring the " + identity_.name + " window \u201c" + window.x11.title +
                "\u201d to the front: " + refused->localizedDescription);
    }
}

// Opening a folder brings its own window to the front; bringing another of
// the file manager's windows up first would only flash it.
std::optional<PlatformError> FileManagerFinder::activate() { return std::nullopt; }

std::optional<std::string> frontmostApplication(session::WindowSystem& windows, const std::string& fileManagerClass) {
    auto active = windows.activeWindow();
    if (!active || *active == 0) return std::nullopt;
    auto all = windows.windowsTopFirst();
    if (!all) return std::nullopt;
    for (const session::X11Window& w : *all) {
        if (w.id != *active) continue;
        // A Wayland app_id is the class in lower case ("thunar").
        if (::strcasecmp(w.wmClass.c_str(), fileManagerClass.c_str()) == 0) {
            return std::string(finder::kFinderBundleId);
        }
        return w.wmClass.empty() ? std::nullopt : std::optional<std::string>(w.wmClass);
    }
    return std::nullopt;
}

std::optional<std::string> frontmostApplication(session::ActivationHistory& history,
                                                const std::string& fileManagerClass,
                                                const std::function<std::string(unsigned)>& programOf) {
    const auto front = history.frontProcess();
    if (!front) return std::nullopt;
    const std::string program = programOf(*front);
    if (program.empty()) return std::nullopt;
    // The command is the class in lower case ("thunar"), or its last part ("nautilus" of "org.gnome.Nautilus").
    const std::string lastPart = fileManagerClass.substr(fileManagerClass.find_last_of('.') + 1);
    if (::strcasecmp(program.c_str(), fileManagerClass.c_str()) == 0 ||
        ::strcasecmp(program.c_str(), lastPart.c_str()) == 0) {
        return std::string(finder::kFinderBundleId);
    }
    return program;
}

}  // namespace quorvel::desktops
