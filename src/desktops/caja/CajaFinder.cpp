#include "desktops/caja/CajaFinder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "desktops/caja/CajaTerms.h"
#include "finder/FinderModel.h"
#include "finder/IconLayout.h"

namespace quorvel::caja {
namespace {

using finder::ArrangeBy;
using finder::ViewKind;
using xfce::X11Window;

constexpr const char* kDesktopInstance = "desktop_window";
constexpr std::size_t kOpenedFoldersKept = 100;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

CajaFinder::CajaFinder(CajaServices services, CajaPlaces places) : services_(services), places_(std::move(places)) {}

Expected<std::vector<X11Window>> CajaFinder::cajaWindows() {
    auto all = services_.windows.windowsTopFirst();
    if (!all) return all.error();
    std::vector<X11Window> windows;
    for (X11Window& w : *all) {
        if (w.wmClass == kCajaClass && w.wmInstance != kDesktopInstance) windows.push_back(std::move(w));
    }
    return windows;
}

Expected<X11Window> CajaFinder::cajaWindow(int id) {
    auto windows = cajaWindows();
    if (!windows) return windows.error();
    for (X11Window& w : *windows) {
        if (static_cast<int>(w.id) == id) return std::move(w);
    }
    return error("Can't get Finder window id " + std::to_string(id) + ".");
}

Expected<std::vector<int>> CajaFinder::windowIdsFrontToBack() {
    auto windows = cajaWindows();
    if (!windows) return windows.error();
    std::vector<int> ids;
    for (const X11Window& w : *windows) ids.push_back(static_cast<int>(w.id));
    return ids;
}

std::vector<std::string> CajaFinder::knownFolders() const {
    std::vector<std::string> folders{"/", places_.home, places_.desktop};
    folders.insert(folders.end(), places_.standardFolders.begin(), places_.standardFolders.end());
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(places_.home, failed)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() != '.' && entry.is_directory(failed)) folders.push_back(entry.path().string());
    }
    for (std::string& folder : readLines(places_.openedFoldersFile)) folders.push_back(std::move(folder));
    // A folder that is gone can't be what a window shows.
    folders.erase(std::remove_if(folders.begin(), folders.end(), [](const std::string& f) { return !isFolder(f); }),
                  folders.end());
    return folders;
}

void CajaFinder::rememberOpened(const std::string& folder) {
    std::vector<std::string> lines = readLines(places_.openedFoldersFile);
    lines.erase(std::remove(lines.begin(), lines.end(), folder), lines.end());
    lines.push_back(folder);
    if (lines.size() > kOpenedFoldersKept) lines.erase(lines.begin(), lines.end() - kOpenedFoldersKept);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(places_.openedFoldersFile).parent_path(), ignored);
    std::ofstream out(places_.openedFoldersFile, std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
}

Expected<std::string> CajaFinder::folderOf(int id) {
    if (id == kDesktopWindowId) return places_.desktop;
    auto window = cajaWindow(id);
    if (!window) return window.error();
    return folderForTitle(window->title, knownFolders());
}

Expected<ViewKind> CajaFinder::viewKindOf(int id) {
    if (id == kDesktopWindowId) return ViewKind::icon;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    auto viewId = services_.metadata.get(*folder, kViewKey);
    if (!viewId) return viewId.error();
    return viewKindFromCaja(*viewId);
}

Expected<std::optional<ArrangeBy>> CajaFinder::arrangementOf(int id) {
    if (id == kDesktopWindowId) return desktopArrangement_;
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    auto sortBy = services_.metadata.get(*folder, kSortByKey);
    if (!sortBy) return sortBy.error();
    return arrangeByFromCaja(*sortBy);
}

std::optional<PlatformError> CajaFinder::setView(int id, ViewKind view) {
    if (id == kDesktopWindowId) {
        if (view != ViewKind::icon) return error("The desktop is always shown in icon view.");
        return std::nullopt;
    }
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    return services_.metadata.set(*folder, kViewKey, cajaViewId(view));
}

std::optional<PlatformError> CajaFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const CajaSort sort = cajaSort(by);
    if (auto failed = services_.metadata.set(folder, kSortByKey, sort.sortBy)) return failed;
    return services_.metadata.set(folder, kSortReversedKey, sort.reversed ? "true" : "false");
}

std::optional<PlatformError> CajaFinder::setArrangement(int id, std::optional<ArrangeBy> by) {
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
    // A Caja window always shows its folder sorted: "not arranged" leaves it as it is.
    if (!by) return std::nullopt;
    return sortFolder(*folder, *by);
}

std::optional<PlatformError> CajaFinder::cleanUp(int id, ArrangeBy by) {
    if (id == kDesktopWindowId) return arrangeDesktop(by);
    auto folder = folderOf(id);
    if (!folder) return folder.error();
    if (auto failed = sortFolder(*folder, by)) return failed;
    return reload(static_cast<std::uint32_t>(id));
}

// Caja reads a folder's metadata again when its window reloads (Ctrl+R),
// which takes the focus: it goes back to the window that had it.
std::optional<PlatformError> CajaFinder::reload(std::uint32_t window) {
    auto previous = services_.windows.activeWindow();
    if (!previous) return previous.error();
    std::optional<PlatformError> failed = services_.windows.focus(window);
    if (!failed) failed = services_.windows.pressKey("ctrl+r");
    if (*previous != 0 && *previous != window) {
        if (auto refocused = services_.windows.focus(*previous); refocused && !failed) failed = refocused;
    }
    return failed;
}

std::optional<PlatformError> CajaFinder::openWindow(const std::string& path) {
    auto canonical = finder::canonicalPath(path);
    if (!canonical) return canonical.error();
    if (!isFolder(*canonical)) return error(*canonical + " is not a folder; only folders open in a window here.");
    // Another file manager may hold the name; asking it would open its window, not Caja's.
    if (!services_.bus.fileManagerIsCaja()) {
        return error("Can't open " + *canonical +
                     " in Caja: org.freedesktop.FileManager1 on the session bus does not belong to Caja.");
    }
    rememberOpened(*canonical);
    return services_.bus.showFolder(*canonical);
}

std::optional<PlatformError> CajaFinder::activate() {
    auto windows = cajaWindows();
    if (!windows) return windows.error();
    // Without a window there is nothing of Caja's to bring forward.
    if (windows->empty()) return std::nullopt;
    return services_.windows.focus(windows->front().id);
}

std::optional<PlatformError> CajaFinder::arrangeDesktop(ArrangeBy by) {
    auto all = services_.windows.windowsTopFirst();
    if (!all) return all.error();
    const auto desktop = std::find_if(all->begin(), all->end(), [](const X11Window& w) {
        return w.wmClass == kCajaClass && w.wmInstance == kDesktopInstance;
    });
    if (desktop == all->end()) return error("Caja is not drawing the desktop, so it can't be arranged.");
    auto height = services_.windows.screenHeight();
    if (!height) return height.error();
    std::vector<finder::FolderEntry> entries;
    if (isFolder(places_.desktop)) {
        auto read = finder::readFolder(places_.desktop, by);
        if (!read) return read.error();
        entries = std::move(*read);
        finder::sortEntries(entries, by);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string file = places_.desktop + "/" + entries[i].name;
        if (auto failed = services_.metadata.set(file, kIconPositionKey, desktopIconPosition(i, *height))) {
            return failed;
        }
    }
    return reload(desktop->id);
}

}  // namespace quorvel::caja
