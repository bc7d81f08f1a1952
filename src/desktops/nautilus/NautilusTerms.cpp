/*
 * Translates between Finder's terms and GNOME Files' words, for stored sort orders and for the
 * breadcrumb labels that stand for a folder's path. It works on its arguments alone and touches no
 * disk, so a path it returns need not exist.
 */
#include "desktops/nautilus/NautilusTerms.h"

namespace quorvel::nautilus {

using finder::ArrangeBy;

std::optional<NautilusSort> nautilusSort(ArrangeBy by) {
    switch (by) {
        case ArrangeBy::name: return NautilusSort{"name", false};
        case ArrangeBy::modificationDate: return NautilusSort{"date_modified", true};
        case ArrangeBy::creationDate: return NautilusSort{"date_created", true};
        case ArrangeBy::size: return NautilusSort{"size", true};
        case ArrangeBy::kind: break;
    }
    return std::nullopt;
}

// Looks the word up through nautilusSort, so both directions share one table. kind must stay out
// of the list: nautilusSort has nothing for it, and the result is dereferenced unchecked.
std::optional<ArrangeBy> arrangeByFromNautilus(const std::optional<std::string>& sortBy) {
    for (const ArrangeBy by : {ArrangeBy::name, ArrangeBy::modificationDate, ArrangeBy::creationDate, ArrangeBy::size}) {
        if (sortBy == nautilusSort(by)->sortBy) return by;
    }
    return std::nullopt;
}

Expected<std::string> folderFromBreadcrumbs(const std::vector<std::string>& labels, const BreadcrumbRoots& roots) {
    if (labels.empty()) return PlatformError::withMessage("its breadcrumbs show no folder");
    std::string path;
    if (!roots.homeLabel.empty() && labels.front() == roots.homeLabel && !roots.home.empty() &&
        roots.home.front() == '/') {
        path = roots.home;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // Each name below brings its own slash, so a home of "/" becomes empty: "tmp" then gives
        // "/tmp", not "//tmp".
        if (path == "/") path.clear();
    } else if (roots.systemLabel.empty() || labels.front() != roots.systemLabel) {
        return PlatformError::withMessage("its breadcrumbs start at \u201c" + labels.front() +
                                          "\u201d, which is neither the home folder nor the system's root");
    }
    for (std::size_t i = 1; i < labels.size(); ++i) {
        const std::string& name = labels[i];
        // A slash or a dot name would make the joined path lead to another folder than the one
        // shown.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            return PlatformError::withMessage("its breadcrumb \u201c" + name + "\u201d can't be a folder's name");
        }
        path += "/" + name;
    }
    return path.empty() ? "/" : path;
}

}  // namespace quorvel::nautilus
