// The part of AtspiAccessibility that reads Dolphin's panes: both panes'
// location bars found in one walk, and a window with one pane told so again
// without walking it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "desktops/session/AtspiAccessibility.h"
#include "desktops/session/AtspiObjects.h"
#include "desktops/session/Breadcrumbs.h"

namespace quorvel::session {

using namespace atspi;

namespace {

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

bool isEditModeBox(AtspiAccessible* object) {
    return roleOf(object) == ATSPI_ROLE_CHECK_BOX && nameOf(object) == "Edit mode";
}

// Every "Edit mode" check box in the subtree, shown or not: one per pane's location bar, a closed
// pane's kept hidden. New references.
void findEditModeBoxes(AtspiAccessible* root, std::vector<AtspiAccessible*>& found, int depth = 0) {
    if (depth > kMostDepth) return;
    std::vector<AtspiAccessible*> children = childrenOf(root);
    for (AtspiAccessible* child : children) {
        if (isEditModeBox(child)) {
            found.push_back(g_object_ref(child));
            continue;
        }
        const AtspiRole role = roleOf(child);
        if (std::find(bulkyRoles().begin(), bulkyRoles().end(), role) == bulkyRoles().end()) {
            findEditModeBoxes(child, found, depth + 1);
        }
    }
    release(children);
}

// The shown ones among the boxes, the leftmost first.
std::vector<AtspiAccessible*> shownLeftFirst(const std::vector<AtspiAccessible*>& boxes) {
    std::vector<AtspiAccessible*> shown;
    std::copy_if(boxes.begin(), boxes.end(), std::back_inserter(shown), isShowing);
    std::sort(shown.begin(), shown.end(), [](AtspiAccessible* a, AtspiAccessible* b) { return leftEdge(a) < leftEdge(b); });
    return shown;
}

// The splitter that holds the panes' location bars, a few levels above a
// pane's "Edit mode" box, below the tool bar. A new reference, or null.
AtspiAccessible* splitterAbove(AtspiAccessible* box) {
    AtspiAccessible* at = atspi_accessible_get_parent(box, nullptr);
    for (int up = 0; at != nullptr && up < 4; ++up) {
        const AtspiRole role = roleOf(at);
        if (role == ATSPI_ROLE_SPLIT_PANE) return at;
        AtspiAccessible* parent = role == ATSPI_ROLE_TOOL_BAR ? nullptr : atspi_accessible_get_parent(at, nullptr);
        g_object_unref(at);
        at = parent;
    }
    if (at != nullptr) g_object_unref(at);
    return nullptr;
}

// The names of the breadcrumbs of a pane's location bar, the first one first,
// and whether the bar is being edited.
Expected<std::vector<std::string>> crumbsOf(AtspiAccessible* navigator) {
    forget(navigator, ATSPI_CACHE_CHILDREN);
    std::vector<AtspiAccessible*> children = childrenOf(navigator);
    std::vector<std::string> crumbs;
    bool afterBox = false;
    bool edited = false;
    for (AtspiAccessible* child : children) {
        if (isEditModeBox(child)) {
            forget(child, ATSPI_CACHE_STATES);
            edited = hasState(child, ATSPI_STATE_CHECKED);
            afterBox = true;
        } else if (afterBox && roleOf(child) == ATSPI_ROLE_PUSH_BUTTON) {
            forget(child, ATSPI_CACHE_NAME);
            crumbs.push_back(nameOf(child));
        }
    }
    release(children);
    // What is being typed there is not the folder shown.
    if (edited) return error("its location bar is being edited");
    return crumbs;
}

bool isFolderPath(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::map<AtspiAccessible*, AtspiAccessibility::OnePane>::iterator AtspiAccessibility::dropOnePane(
    std::map<AtspiAccessible*, OnePane>::iterator it) {
    g_object_unref(it->second.splitter);
    release(it->second.hidden);
    return onePane_.erase(it);
}

// Both panes' location bars are found in one walk of the tool bar. Where it
// found one pane, what the splitter above its location bar holds is kept:
// while the splitter has as many children and none of the hidden location
// bars under it shows, the window still shows one pane (Dolphin hides a
// closed pane's location bar and shows it again when the view is split anew).
void AtspiAccessibility::walkPanes(AtspiAccessible* frame) {
    forgetWidget(frame, "crumbs:left");
    forgetWidget(frame, "crumbs:right");
    if (const auto it = onePane_.find(frame); it != onePane_.end()) dropOnePane(it);
    AtspiAccessible* toolBar = findToolBar(frame);
    if (toolBar == nullptr) return;
    std::vector<AtspiAccessible*> boxes;
    findEditModeBoxes(toolBar, boxes);
    g_object_unref(toolBar);
    const std::vector<AtspiAccessible*> shown = shownLeftFirst(boxes);
    if (!shown.empty()) {
        if (AtspiAccessible* left = atspi_accessible_get_parent(shown.front(), nullptr)) {
            widgets_.emplace(std::make_pair(frame, std::string("crumbs:left")), left);
        }
    }
    if (shown.size() == 2) {
        if (AtspiAccessible* right = atspi_accessible_get_parent(shown.back(), nullptr)) {
            widgets_.emplace(std::make_pair(frame, std::string("crumbs:right")), right);
        }
    }
    AtspiAccessible* splitter = shown.size() == 1 ? splitterAbove(shown.front()) : nullptr;
    if (splitter != nullptr) {
        forget(splitter, ATSPI_CACHE_CHILDREN);
        GError* failure = nullptr;
        const gint children = atspi_accessible_get_child_count(splitter, &failure);
        if (failure == nullptr && children >= 0) {
            OnePane one{splitter, children, {}};
            for (AtspiAccessible* box : boxes) {
                if (box != shown.front()) one.hidden.push_back(g_object_ref(box));
            }
            onePane_.emplace(frame, std::move(one));
        } else {
            g_clear_error(&failure);
            g_object_unref(splitter);
        }
    }
    release(boxes);
}

bool AtspiAccessibility::stillOnePane(AtspiAccessible* frame) {
    const auto it = onePane_.find(frame);
    if (it == onePane_.end()) return false;
    const OnePane& one = it->second;
    forget(one.splitter, ATSPI_CACHE_CHILDREN);
    GError* failure = nullptr;
    const gint children = atspi_accessible_get_child_count(one.splitter, &failure);
    bool still = failure == nullptr && children == one.children;
    g_clear_error(&failure);
    still = still && std::none_of(one.hidden.begin(), one.hidden.end(), isShowing);
    if (!still) dropOnePane(it);
    return still;
}

AtspiAccessible* AtspiAccessibility::paneNavigator(AtspiAccessible* frame, bool right) {
    const std::string kind = right ? "crumbs:right" : "crumbs:left";
    if (const auto it = widgets_.find(std::make_pair(frame, kind)); it != widgets_.end()) {
        // A closed pane's location bar is hidden, not gone, and still names its folder.
        if (isShowing(it->second)) return it->second;
    } else if (right && stillOnePane(frame)) {
        return nullptr;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // What was cached of the window may predate its location bar (a window still being built): looked
        // at once more, afresh. A window with a location bar is built, whether or not it shows a second pane.
        if (attempt > 0) atspi_accessible_clear_cache(frame);
        walkPanes(frame);
        if (widgets_.count(std::make_pair(frame, std::string("crumbs:left"))) > 0) break;
    }
    const auto it = widgets_.find(std::make_pair(frame, kind));
    return it != widgets_.end() ? it->second : nullptr;
}

Expected<std::string> AtspiAccessibility::readPaneFolder(AtspiAccessible* window, bool right) {
    AtspiAccessible* navigator = paneNavigator(window, right);
    if (navigator == nullptr) return error(right ? kNoSecondPane : "it has no location bar");
    auto crumbs = crumbsOf(navigator);
    if (!crumbs) return crumbs.error();
    const char* home = std::getenv("HOME");
    return pathFromBreadcrumbs(*crumbs, readUserPlaces(), home != nullptr ? home : "", isFolderPath);
}

}  // namespace quorvel::session
