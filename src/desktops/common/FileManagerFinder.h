#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktops/session/SessionServices.h"
#include "finder/FinderDictionary.h"

namespace quorvel::desktops {

// What Finder's dictionary looks like over a file manager that keeps each
// folder's view and order in the folder's GIO metadata and whose folder
// windows are X11 windows: the windows come from the stacking order, a
// window's view and order are its folder's, and the desktop is the desktop
// folder. Each file manager says which windows are its own, how a window
// names its folder, its metadata words, and how a window and the desktop
// come to show a new order.
class FileManagerFinder : public finder::FinderDictionary {
public:
    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::string> folderOf(int id) override;
    Expected<finder::ViewKind> viewKindOf(int id) override;
    Expected<std::optional<finder::ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> setView(int id, finder::ViewKind view) override;
    std::optional<PlatformError> setArrangement(int id, std::optional<finder::ArrangeBy> by) override;
    std::optional<PlatformError> cleanUp(int id, finder::ArrangeBy by) override;
    std::optional<PlatformError> openWindow(const std::string& path) override;
    std::optional<PlatformError> activate() override;

protected:
    FileManagerFinder(session::WindowSystem& windows, session::FolderMetadata& metadata, std::string desktopFolder,
                      std::string viewKey);

    virtual bool isFolderWindow(const session::X11Window& window) const = 0;
    virtual Expected<std::string> folderOfWindow(const session::X11Window& window) = 0;
    virtual std::string viewValue(finder::ViewKind view) const = 0;
    virtual finder::ViewKind viewKindFrom(const std::optional<std::string>& value) const = 0;
    virtual Expected<std::optional<finder::ArrangeBy>> folderArrangement(const std::string& folder) = 0;
    virtual std::optional<PlatformError> sortFolder(const std::string& folder, finder::ArrangeBy by) = 0;
    // Makes the open window show its folder's new order now.
    virtual std::optional<PlatformError> showSorted(const session::X11Window& window, const std::string& folder) = 0;
    virtual std::optional<PlatformError> arrangeDesktop(finder::ArrangeBy by) = 0;
    // Opens a window on the folder, which exists.
    virtual std::optional<PlatformError> openFolder(const std::string& folder) = 0;

    // Focuses the window for the action (keystrokes go to the focused
    // window), then gives the focus back to the window that had it.
    std::optional<PlatformError> withFocus(std::uint32_t window, const std::function<std::optional<PlatformError>()>& action);

    session::WindowSystem& windows_;
    session::FolderMetadata& metadata_;
    std::string desktopFolder_;

private:
    Expected<std::vector<session::X11Window>> folderWindows();
    Expected<session::X11Window> folderWindow(int id);

    std::string viewKey_;
    std::optional<finder::ArrangeBy> desktopArrangement_;
};

bool isFolder(const std::string& path);

}  // namespace quorvel::desktops
