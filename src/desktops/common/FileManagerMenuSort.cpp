// How a file manager's window is made to show its folder's new view and
// order through its own View menu, and through a reload where that menu
// can't do it.
#include "desktops/common/FileManagerFinder.h"
#include "desktops/common/MetadataSortWords.h"

namespace quorvel::desktops {

using session::ProgramWindow;

namespace {

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

// How long a window is given to take a press of its menu's items (well under
// a tenth of a second when seen), and how often it is looked at meanwhile.
constexpr int kMenuPolls = 25;
constexpr double kMenuPollSeconds = 0.01;

}  // namespace

Expected<FileManagerFinder::MenuSort> FileManagerFinder::sortThroughMenu(const ProgramWindow& window,
                                                                         const SortItems& items) {
    const session::Control criterion{session::Control::Kind::menuItem, {items.menu, items.criterion}};
    const session::Control reversed{session::Control::Kind::menuItem, {items.menu, items.reversed}};
    const int handle = window.accessible.handle;
    auto criterionOn = accessibility_.isChecked(handle, criterion);
    auto reversedOn = accessibility_.isChecked(handle, reversed);
    if (!criterionOn || !reversedOn) return MenuSort::unavailable;
    // The criterion's item keeps the direction; the direction's item turns it over.
    if (!*criterionOn) {
        if (auto failed = press(window, criterion)) return *failed;
    }
    if (*reversedOn != items.wantReversed) {
        if (auto failed = press(window, reversed)) return *failed;
    }
    // The program takes a press on its main loop, after answering it.
    for (int poll = 0;; ++poll) {
        criterionOn = accessibility_.isChecked(handle, criterion);
        reversedOn = accessibility_.isChecked(handle, reversed);
        if (criterionOn && reversedOn && *criterionOn && *reversedOn == items.wantReversed) return MenuSort::shown;
        if (poll == kMenuPolls) break;
        if (wait_) wait_(kMenuPollSeconds);
    }
    return error("The " + identity_.name + " window \u201c" + window.x11.title + "\u201d did not take the order of " +
                 items.menu + " \u2192 " + items.criterion + " and " + items.reversed + ".");
}

Expected<FileManagerFinder::MenuSort> FileManagerFinder::showViewThroughMenu(const ProgramWindow& window,
                                                                             const std::string& menu,
                                                                             const std::string& folder) {
    auto stored = metadata_.get(folder, identity_.viewKey);
    if (!stored) return MenuSort::unavailable;
    const std::string name = viewItem(viewKindFrom(*stored));
    if (name.empty()) return MenuSort::unavailable;
    const session::Control item{session::Control::Kind::menuItem, {menu, name}};
    const int handle = window.accessible.handle;
    auto on = accessibility_.isChecked(handle, item);
    if (!on) return MenuSort::unavailable;
    if (*on) return MenuSort::shown;
    if (press(window, item)) return MenuSort::unavailable;
    for (int poll = 0;; ++poll) {
        on = accessibility_.isChecked(handle, item);
        if (on && *on) return MenuSort::shown;
        if (poll == kMenuPolls) break;
        if (wait_) wait_(kMenuPollSeconds);
    }
    return error("The " + identity_.name + " window \u201c" + window.x11.title + "\u201d did not switch to " + menu +
                 " \u2192 " + name + ".");
}

std::optional<PlatformError> FileManagerFinder::sortInViewOrReload(const ProgramWindow& window, const std::string& folder,
                                                                 const session::Control& reload) {
    auto by = folderArrangement(folder);
    if (by && *by && !orderWasOwed_) {
        // The view first: a window shows the sort items of its icon view only.
        auto view = viewChanged_ ? showViewThroughMenu(window, "View", folder) : Expected<MenuSort>(MenuSort::shown);
        if (!view) return view.error();
        if (*view == MenuSort::shown) {
            const MetadataSort sort = metadataSort(**by);
            auto menu = sortThroughMenu(window, {"View", sortItemName(sort.sortBy), "Reversed Order", sort.reversed});
            if (menu && *menu == MenuSort::shown) return std::nullopt;
            if (!menu) {
                if (auto failed = sortFolder(folder, **by)) return failed;
            }
        }
    }
    return press(window, reload);
}

}  // namespace quorvel::desktops
