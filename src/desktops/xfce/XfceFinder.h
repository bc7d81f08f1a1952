#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktops/xfce/XfceServices.h"
#include "desktops/xfce/XfdesktopIconFile.h"
#include "finder/FinderDictionary.h"

namespace quorvel::xfce {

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
class XfceFinder final : public finder::FinderDictionary {
public:
    XfceFinder(XfceServices services, std::string desktopFolder, std::string configHome);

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
    Expected<std::vector<X11Window>> thunarWindows();
    Expected<X11Window> thunarWindow(int id);
    std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by);
    std::optional<PlatformError> reenter(const X11Window& window, const std::string& folder);
    std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by);
    std::optional<PlatformError> redrawDesktopIcons();

    XfceServices services_;
    std::string desktopFolder_;
    XfdesktopIconFile iconFile_;
    std::optional<finder::ArrangeBy> desktopArrangement_;
};

// "com.apple.finder" when a window of the file manager's class (Thunar's,
// unless another is named) is the active one; otherwise the active window's
// class, or nothing without one.
std::optional<std::string> frontmostApplication(WindowSystem& windows, const std::string& fileManagerClass = "Thunar");

// Turns on the Thunar settings the backend relies on: full paths in window
// titles and settings of a folder's own.
std::optional<PlatformError> prepareThunar(XfceBus& bus);

}  // namespace quorvel::xfce
