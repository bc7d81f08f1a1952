#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktops/session/SessionServices.h"
#include "desktops/xfce/XfceBus.h"
#include "desktops/xfce/XfdesktopIconFile.h"
#include "desktops/common/FileManagerFinder.h"

namespace quorvel::xfce {

using session::FolderMetadata;
using session::WindowSystem;
using session::X11Window;

inline constexpr const char* kThunarBusName = "org.xfce.FileManager";
inline constexpr const char* kXfdesktopBusName = "org.xfce.xfdesktop";

struct XfceServices {
    WindowSystem& windows;
    FolderMetadata& metadata;
    XfceBus& bus;
};

// Finder's dictionary over Xfce: Thunar's folder windows and xfdesktop's
// desktop. A window's folder comes from its full-path title; its view and
// order are the folder's own Thunar settings, which an open window shows once
// it re-enters the folder. The desktop's order is written to xfdesktop's
// positions file and applied by redrawing its icons.
class XfceFinder final : public desktops::FileManagerFinder {
public:
    XfceFinder(XfceServices services, std::string desktopFolder, std::string configHome);

private:
    bool isFolderWindow(const X11Window& window) const override;
    Expected<std::string> folderOfWindow(const X11Window& window) override;
    std::string viewValue(finder::ViewKind view) const override;
    finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const override;
    Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) override;
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) override;
    std::optional<PlatformError> showSorted(const X11Window& window, const std::string& folder) override;
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) override;
    std::optional<PlatformError> openFolder(const std::string& folder) override;
    std::optional<PlatformError> redrawDesktopIcons();

    XfceBus& bus_;
    XfdesktopIconFile iconFile_;
};

// "com.apple.finder" when a window of the file manager's class (Thunar's,
// unless another is named) is the active one; otherwise the active window's
// class, or nothing without one.
std::optional<std::string> frontmostApplication(WindowSystem& windows, const std::string& fileManagerClass = "Thunar");

// Turns on the Thunar settings the backend relies on: full paths in window
// titles and settings of a folder's own.
std::optional<PlatformError> prepareThunar(XfceBus& bus);

}  // namespace quorvel::xfce
