#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktops/nautilus/NautilusTerms.h"
#include "desktops/session/Accessibility.h"

namespace quorvel::nautilus {

// The accessibility bus as GNOME Files' windows show their folder: their
// breadcrumbs, read on the bus, become the path they name. A folder that
// exists but can't be read is no folder to arrange: its window shows no
// files, so it is skipped with the reason.
class BreadcrumbFolders final : public session::Accessibility {
public:
    using Check = std::function<bool(const std::string&)>;
    // isFolder and readable look at the file system; tests put their own.
    BreadcrumbFolders(session::Accessibility& accessibility, BreadcrumbRoots roots, Check isFolder, Check readable);

    Expected<std::vector<session::AccessibleWindow>> windowsOf(unsigned processId) override {
        return accessibility_.windowsOf(processId);
    }
    // The path the window's breadcrumbs name (whatever widget is asked for).
    Expected<std::string> folderShown(int handle, session::FolderWidget widget) override;
    std::optional<PlatformError> press(int handle, const session::Control& control) override {
        return accessibility_.press(handle, control);
    }

private:
    session::Accessibility& accessibility_;
    BreadcrumbRoots roots_;
    Check isFolder_;
    Check readable_;
};

}  // namespace quorvel::nautilus
