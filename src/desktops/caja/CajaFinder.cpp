#include "desktops/caja/CajaFinder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "desktops/caja/CajaTerms.h"
#include "finder/IconLayout.h"

namespace quorvel::caja {
namespace {

using desktops::isFolder;
using finder::ArrangeBy;
using finder::ViewKind;
using session::X11Window;

constexpr const char* kDesktopInstance = "desktop_window";
constexpr std::size_t kOpenedFoldersKept = 100;

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

CajaFinder::CajaFinder(CajaServices services, CajaPlaces places)
    : FileManagerFinder(services.windows, services.metadata, places.desktop, kViewKey),
      bus_(services.bus),
      places_(std::move(places)) {}

bool CajaFinder::isFolderWindow(const X11Window& window) const {
    return window.wmClass == kCajaClass && window.wmInstance != kDesktopInstance;
}

Expected<std::string> CajaFinder::folderOfWindow(const X11Window& window) {
    return folderForTitle(window.title, knownFolders());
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

std::string CajaFinder::viewValue(ViewKind view) const { return cajaViewId(view); }

ViewKind CajaFinder::viewKindFrom(const std::optional<std::string>& value) const { return viewKindFromCaja(value); }

Expected<std::optional<ArrangeBy>> CajaFinder::folderArrangement(const std::string& folder) {
    auto sortBy = metadata_.get(folder, kSortByKey);
    if (!sortBy) return sortBy.error();
    return arrangeByFromCaja(*sortBy);
}

std::optional<PlatformError> CajaFinder::sortFolder(const std::string& folder, ArrangeBy by) {
    const CajaSort sort = cajaSort(by);
    if (auto failed = metadata_.set(folder, kSortByKey, sort.sortBy)) return failed;
    return metadata_.set(folder, kSortReversedKey, sort.reversed ? "true" : "false");
}

std::optional<PlatformError> CajaFinder::showSorted(const X11Window& window, const std::string&) {
    return reload(window.id);
}

std::optional<PlatformError> CajaFinder::reload(std::uint32_t window) {
    return withFocus(window, [&] { return windows_.pressKey("ctrl+r"); });
}

std::optional<PlatformError> CajaFinder::openFolder(const std::string& folder) {
    // Another file manager may hold the name; asking it would open its window, not Caja's.
    if (!bus_.ownsFileManagerName()) {
        return error("Can't open " + folder +
                     " in Caja: org.freedesktop.FileManager1 on the session bus does not belong to Caja.");
    }
    rememberOpened(folder);
    return bus_.showFolder(folder);
}

std::optional<PlatformError> CajaFinder::arrangeDesktop(ArrangeBy by) {
    auto all = windows_.windowsTopFirst();
    if (!all) return all.error();
    const auto desktop = std::find_if(all->begin(), all->end(), [](const X11Window& w) {
        return w.wmClass == kCajaClass && w.wmInstance == kDesktopInstance;
    });
    if (desktop == all->end()) return error("Caja is not drawing the desktop, so it can't be arranged.");
    auto height = windows_.screenHeight();
    if (!height) return height.error();
    std::vector<finder::FolderEntry> entries;
    if (isFolder(desktopFolder_)) {
        auto read = finder::readFolder(desktopFolder_, by);
        if (!read) return read.error();
        entries = std::move(*read);
        finder::sortEntries(entries, by);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string file = desktopFolder_ + "/" + entries[i].name;
        if (auto failed = metadata_.set(file, kIconPositionKey, desktopIconPosition(i, *height))) return failed;
    }
    return reload(desktop->id);
}

}  // namespace quorvel::caja
