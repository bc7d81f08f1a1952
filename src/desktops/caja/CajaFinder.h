#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktops/xfce/XfceServices.h"
#include "finder/FinderDictionary.h"

namespace quorvel::caja {

inline constexpr const char* kCajaBusName = "org.mate.Caja";
inline constexpr const char* kCajaClass = "Caja";

// The session bus as the Caja backend needs it.
class CajaBus {
public:
    virtual ~CajaBus() = default;
    // True when org.freedesktop.FileManager1 belongs to a running Caja
    // (other file managers claim that name too).
    virtual bool fileManagerIsCaja() = 0;
    // Asks the owner of org.freedesktop.FileManager1 to show the folder.
    virtual std::optional<PlatformError> showFolder(const std::string& folder) = 0;
};

struct CajaServices {
    xfce::WindowSystem& windows;
    xfce::FolderMetadata& metadata;
    CajaBus& bus;
};

// The folders a window title may name: the home folder's own folders and the
// user's standard ones, and the folders Quorvel opened (kept in a file, one a
// line, as each script runs in a host of its own).
struct CajaPlaces {
    std::string home;
    std::string desktop;
    std::vector<std::string> standardFolders;
    std::string openedFoldersFile;
};

// Finder's dictionary over MATE's Caja: its folder windows and the desktop it
// draws. A window's title holds only its folder's name, which is resolved
// against the folders Quorvel knows; a name that fits none or several leaves
// the window without a readable folder. A folder's view and order are its own
// Caja metadata, which an open window shows when reloaded. The desktop's
// order is written as each icon's position and shown by reloading the desktop.
class CajaFinder final : public finder::FinderDictionary {
public:
    CajaFinder(CajaServices services, CajaPlaces places);

    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::string> folderOf(int id) override;
    Expected<finder::ViewKind> viewKindOf(int id) override;
    Expected<std::optional<finder::ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> setView(int id, finder::ViewKind view) override;
    std::optional<PlatformError> setArrangement(int id, std::optional<finder::ArrangeBy> by) override;
    std::optional<PlatformError> cleanUp(int id, finder::ArrangeBy by) override;
    std::optional<PlatformError> openWindow(const std::string& path) override;
    std::optional<PlatformError> activate() override;

private:
    Expected<std::vector<xfce::X11Window>> cajaWindows();
    Expected<xfce::X11Window> cajaWindow(int id);
    std::vector<std::string> knownFolders() const;
    void rememberOpened(const std::string& folder);
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by);
    std::optional<PlatformError> reload(std::uint32_t window);
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by);

    CajaServices services_;
    CajaPlaces places_;
    std::optional<finder::ArrangeBy> desktopArrangement_;
};

}  // namespace quorvel::caja
