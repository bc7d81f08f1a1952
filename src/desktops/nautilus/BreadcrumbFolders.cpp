/*
 * Turns the breadcrumbs read from a window into a folder path: labels are fetched, split, matched
 * against the known roots, and the result is checked on the file system, with an error at the
 * first step that fails.
 */
#include "desktops/nautilus/BreadcrumbFolders.h"

namespace quorvel::nautilus {

// The accessibility object is held by reference and must outlive this one; the roots and checks
// are owned.
BreadcrumbFolders::BreadcrumbFolders(session::Accessibility& accessibility, BreadcrumbRoots roots, Check isFolder,
                                     Check readable)
    : accessibility_(accessibility),
      roots_(std::move(roots)),
      isFolder_(std::move(isFolder)),
      readable_(std::move(readable)) {}

Expected<std::string> BreadcrumbFolders::folderShown(int handle, session::FolderWidget) {
    auto shown = accessibility_.folderShown(handle, session::FolderWidget::crumbLabels);
    if (!shown) return shown.error();
    const auto labels = session::splitBreadcrumbs(*shown);
    if (!labels) return PlatformError::withMessage("its breadcrumbs could not be read");
    auto folder = folderFromBreadcrumbs(*labels, roots_);
    if (!folder) return folder.error();
    // One that isn't there is said by whoever asked, as for every file manager.
    if (isFolder_(*folder) && !readable_(*folder)) {
        return PlatformError::withMessage("the folder it shows, " + *folder + ", can't be read");
    }
    return folder;
}

}  // namespace quorvel::nautilus
