#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktops/session/SessionServices.h"
#include "desktops/session/FileManagerBus.h"
#include "desktops/common/FileManagerFinder.h"

namespace quorvel::caja {

inline constexpr const char* kCajaBusName = "org.mate.Caja";
inline constexpr const char* kCajaClass = "Caja";

struct CajaServices {
    session::WindowSystem& windows;
    session::FolderMetadata& metadata;
    session::FileManagerBus& bus;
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
class CajaFinder final : public desktops::FileManagerFinder {
public:
    CajaFinder(CajaServices services, CajaPlaces places);

private:
    bool isFolderWindow(const session::X11Window& window) const override;
    Expected<std::string> folderOfWindow(const session::X11Window& window) override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const session::X11Window& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;
    std::vector<std::string> knownFolders() const;
    void rememberOpened(const std::string& folder);
    // Caja reads a folder's metadata again when its window reloads (Ctrl+R).
    std::optional<PlatformError> reload(std::uint32_t window);

    session::FileManagerBus& bus_;
    CajaPlaces places_;
};

}  // namespace quorvel::caja
