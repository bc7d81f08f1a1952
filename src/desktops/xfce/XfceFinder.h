#pragma once

#include <optional>
#include <string>

#include "desktops/common/FileManagerFinder.h"
#include "desktops/xfce/XfceBus.h"
#include "desktops/xfce/XfdesktopIconFile.h"

namespace quorvel::xfce {

inline constexpr const char* kThunarBusName = "org.xfce.FileManager";
inline constexpr const char* kXfdesktopBusName = "org.xfce.xfdesktop";

// Finder's dictionary over Xfce: Thunar's folder windows and xfdesktop's
// desktop. A window's folder is what its location bar shows; its view and
// order are the folder's own Thunar settings, which an open window shows
// once the folder is announced as changed and the window's own Reload
// button is pressed. The desktop's order is written to xfdesktop's
// positions file and applied by redrawing its icons.
class XfceFinder final : public desktops::FileManagerFinder {
public:
    XfceFinder(desktops::SessionServices services, XfceBus& bus, std::string desktopFolder, std::string configHome);

private:
    bool isFolderWindow(const session::X11Window& window) const override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const session::ProgramWindow& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;
    std::optional<PlatformError> redrawDesktopIcons();

    XfceBus& xfceBus_;
    XfdesktopIconFile iconFile_;
};

// Turns on the one Thunar setting the backend needs: settings of a folder's
// own, without which a folder can't keep an order of its own.
std::optional<PlatformError> prepareThunar(XfceBus& bus);

}  // namespace quorvel::xfce
