#pragma once

#include <optional>
#include <set>
#include <string>

#include "desktops/caja/CajaTerms.h"
#include "desktops/common/FileManagerFinder.h"

namespace quorvel::caja {

inline constexpr const char* kCajaBusName = "org.mate.Caja";
inline constexpr const char* kCajaClass = "Caja";

// Finder's dictionary over MATE's Caja: its folder windows and the desktop it
// draws. A window's folder is what its location entry holds (the full path,
// even while the path bar is shown). A folder's view and order are its own
// Caja metadata; an open window takes a new view from its View menu's view
// items and a new order from its sort items, at once, and either when its
// Reload button is pressed. The desktop's order is written as each icon's
// position and shown by the desktop's own View → Reload.
class CajaFinder final : public desktops::FileManagerFinder {
public:
    // desktopMetadataFile is Caja's own layout file, which says where its own
    // desktop icons (Computer, Home, Trash, volumes) are.
    CajaFinder(desktops::SessionServices services, std::string desktopFolder, std::string desktopMetadataFile);

private:
    bool isFolderWindow(const session::X11Window& window) const override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    std::string viewItem(finder::ViewKind view) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const session::ProgramWindow& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;
    // The grid cells of Caja's own desktop icons; nothing when not known.
    std::optional<std::set<DesktopCell>> ownIconCells() const;

    std::string desktopMetadataFile_;  // Caja's own, where its own desktop icons' places are
};

}  // namespace quorvel::caja
