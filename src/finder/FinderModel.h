#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "finder/Arrangement.h"
#include "finder/FinderDictionary.h"
#include "finder/IconLayout.h"
#include "platform/PlatformError.h"

namespace quorvel::finder {

inline constexpr const char* kFinderBundleId = "com.apple.finder";

// How a folder is shown: the view, the icon view's arrangement and, when it
// is not arranged, the icons' positions as last laid out. An arranged view
// keeps no positions: it shows the folder in its order whenever it is shown.
struct FolderView {
    ViewKind view = ViewKind::icon;
    std::optional<ArrangeBy> arrangement;  // nothing: not arranged
    std::vector<IconPosition> positions;   // empty until a layout was made, and while arranged
};

struct FinderWindow {
    int id = 0;
    std::string target;  // canonical folder path, "/" only for the root
    FolderView view;
};

// The stand-in's Finder: its windows front to back, the desktop window, and
// which application is frontmost. Windows are named by id; the desktop window
// has id kDesktopWindowId. Every change moves `revision`.
class FinderModel final : public FinderDictionary {
public:
    explicit FinderModel(std::string desktopFolder);

    const std::string& desktopFolder() const { return desktopFolder_; }
    const std::string& frontmostApplication() const { return frontmost_; }
    void setFrontmostApplication(std::string bundleId);
    void activateFinder() { setFrontmostApplication(kFinderBundleId); }

    // Front to back.
    const std::vector<FinderWindow>& windows() const { return windows_; }
    const FinderWindow* window(int id) const;
    const FolderView& desktopView() const { return desktop_; }
    int nextWindowId() const { return nextId_; }
    std::uint64_t revision() const { return revision_; }

    // Opens a window on the folder, or brings the folder's window to the
    // front; answers the window's id. Fails when the path is no folder.
    Expected<int> openFolder(const std::string& path);
    bool closeWindow(int id);
    void closeAllWindows();

    // For a window or the desktop (kDesktopWindowId); nothing for a closed window.
    std::optional<std::string> targetOf(int id) const;
    std::optional<FolderView> viewOf(int id) const;

    std::optional<PlatformError> setView(int id, ViewKind view) override;
    // Arranging keeps the icons in that order from now on; ending it leaves
    // them where the arrangement showed them. Both fail when the folder
    // cannot be read.
    std::optional<PlatformError> setArrangement(int id, std::optional<ArrangeBy> by) override;
    // Lays the icons of a view that is not arranged out in order; an arranged
    // view is already in order.
    std::optional<PlatformError> cleanUp(int id, ArrangeBy by) override;
    // The icons as the window shows them now: an arranged window in its order;
    // otherwise each icon where it was left, and icons new since then in the
    // first free cells, by name.
    Expected<std::vector<IconPosition>> iconGrid(int id) const;

    // The dictionary as scripts reach it.
    Expected<std::vector<int>> windowIdsFrontToBack() override;
    Expected<std::string> folderOf(int id) override;
    Expected<ViewKind> viewKindOf(int id) override;
    Expected<std::optional<ArrangeBy>> arrangementOf(int id) override;
    std::optional<PlatformError> openWindow(const std::string& path) override;
    std::optional<PlatformError> activate() override;

    // Puts back a model read from the state file.
    void restore(std::string frontmost, int nextId, FolderView desktop, std::vector<FinderWindow> windows);

private:
    FolderView* mutableView(int id);
    GridOrigin originOf(int id) const;
    bool desktopFolderMissing(int id) const;
    std::optional<PlatformError> checkFolderReadable(int id) const;
    Expected<std::vector<IconPosition>> layout(int id, ArrangeBy by) const;
    std::optional<PlatformError> noSuchWindow(int id) const;

    std::string desktopFolder_;
    std::string frontmost_ = kFinderBundleId;
    int nextId_ = 1;
    FolderView desktop_;
    std::vector<FinderWindow> windows_;
    std::uint64_t revision_ = 0;
};

// The real path of an existing file or folder, without a trailing "/" (except
// for the root).
Expected<std::string> canonicalPath(const std::string& path);

}  // namespace quorvel::finder
