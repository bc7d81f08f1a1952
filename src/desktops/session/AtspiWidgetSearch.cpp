#include "desktops/session/AtspiWidgetSearch.h"

#include <algorithm>

#include "desktops/session/AtspiObjects.h"

namespace quorvel::session::atspi {
namespace {

bool isLocationEntry(AtspiAccessible* object) {
    if (roleOf(object) != ATSPI_ROLE_TEXT) return false;
    const auto text = textOf(object);
    return text && !text->empty() && text->front() == '/';
}

// Toggle buttons for the folders from the shown one up to the root, whose
// button has no name or "/"; every other button is named.
bool isPathBar(AtspiAccessible* object) {
    std::vector<AtspiAccessible*> children = childrenOf(object);
    std::vector<std::string> names;
    for (AtspiAccessible* child : children) {
        if (roleOf(child) == ATSPI_ROLE_TOGGLE_BUTTON) names.push_back(nameOf(child));
    }
    release(children);
    if (names.empty() || (!names.back().empty() && names.back() != "/")) return false;
    return std::all_of(names.begin(), names.end() - 1, [](const std::string& n) { return !n.empty() && n != "/"; });
}

// GNOME Files' path bar: the widget that carries the "pathbar." actions.
bool isBreadcrumbBar(AtspiAccessible* object) {
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (action == nullptr) return false;
    bool found = false;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        gchar* name = atspi_action_get_action_name(action, i, nullptr);
        found = name != nullptr && std::string(name).rfind("pathbar.", 0) == 0;
        g_free(name);
    }
    g_object_unref(action);
    return found;
}

// A button's label: GTK 4 gives it as the description, naming the button by its class.
std::string labelOf(AtspiAccessible* button) {
    gchar* description = atspi_accessible_get_description(button, nullptr);
    std::string label = description != nullptr ? description : "";
    g_free(description);
    return label.empty() ? nameOf(button) : label;
}

bool isMenuItem(AtspiAccessible* object) {
    // Sort items are radio and check items ("By Size", "Reversed Order").
    const AtspiRole role = roleOf(object);
    return role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM;
}

// The items under a menu, each name's first in depth-first order, as new references.
void collectMenuItems(AtspiAccessible* root, int depth, std::vector<std::pair<std::string, AtspiAccessible*>>& items) {
    if (depth > kMostDepth) return;
    std::vector<AtspiAccessible*> children = childrenOf(root);
    for (AtspiAccessible* child : children) {
        if (isMenuItem(child)) {
            std::string name = nameOf(child);
            const bool seen = std::any_of(items.begin(), items.end(), [&](const auto& kept) { return kept.first == name; });
            if (!seen) items.emplace_back(std::move(name), g_object_ref(child));
        }
        collectMenuItems(child, depth + 1, items);
    }
    release(children);
}

}  // namespace

// The labels of the buttons inside the bar's scrolled part, in order; the
// menu button beside it is not a breadcrumb. The buttons are made anew as
// the window moves between folders, so nothing of them is taken from the cache.
void collectCrumbs(AtspiAccessible* object, std::vector<std::string>& labels, int depth) {
    if (depth > kMostDepth) return;
    forget(object, ATSPI_CACHE_CHILDREN);
    std::vector<AtspiAccessible*> children = childrenOf(object);
    for (AtspiAccessible* child : children) {
        if (roleOf(child) == ATSPI_ROLE_PUSH_BUTTON) {
            forget(child, ATSPI_CACHE_NAME | ATSPI_CACHE_DESCRIPTION);
            labels.push_back(labelOf(child));
        } else {
            collectCrumbs(child, labels, depth + 1);
        }
    }
    release(children);
}

// Every item of the window's menu bar's menu, in one walk: a window's sort
// asks for several items of one menu, and walking a menu costs far more than
// keeping what it showed.
std::vector<std::pair<std::string, AtspiAccessible*>> menuItems(AtspiAccessible* frame, const std::string& menu) {
    std::vector<std::pair<std::string, AtspiAccessible*>> items;
    const auto isMenuBar = [](AtspiAccessible* o) { return roleOf(o) == ATSPI_ROLE_MENU_BAR; };
    AtspiAccessible* bar = findShallowest(frame, isMenuBar);
    if (bar == nullptr) bar = findFirst(frame, isMenuBar, {});  // deeper than menu bars are seen
    if (bar == nullptr) return items;
    AtspiAccessible* top = findFirst(
        bar, [&](AtspiAccessible* o) { return roleOf(o) == ATSPI_ROLE_MENU && nameOf(o) == menu; }, {}, kMostDepth);
    if (top != nullptr) {
        collectMenuItems(top, kMostDepth - 2, items);
        g_object_unref(top);
    }
    g_object_unref(bar);
    return items;
}

// One of a window's widgets: "location", "pathbar", "button:NAME", "crumblabels" (menu items are found with
// their menu's other items; Dolphin's panes' location bars, "crumbs:left" and "crumbs:right", both in one
// walk by paneNavigator).
// A new reference, or null.
AtspiAccessible* findWidget(AtspiAccessible* frame, const std::string& kind) {
    AtspiAccessible* found = nullptr;
    if (kind == "location") {
        found = findFirst(frame, isLocationEntry, bulkyRoles());
    } else if (kind == "pathbar") {
        if (AtspiAccessible* toolBar = findToolBar(frame)) {
            found = findFirst(toolBar, isPathBar, bulkyRoles());
            g_object_unref(toolBar);
        }
    } else if (kind == "crumblabels") {
        if (AtspiAccessible* toolBar = findToolBar(frame)) {
            found = findFirst(toolBar, isBreadcrumbBar, bulkyRoles());
            g_object_unref(toolBar);
        }
    } else if (kind.rfind("button:", 0) == 0) {
        const std::string name = kind.substr(7);
        const auto isButton = [&](AtspiAccessible* o) {
            return roleOf(o) == ATSPI_ROLE_PUSH_BUTTON && nameOf(o) == name;
        };
        if (AtspiAccessible* toolBar = findToolBar(frame)) {
            found = findFirst(toolBar, isButton, bulkyRoles());
            g_object_unref(toolBar);
        }
    }
    return found;
}

}  // namespace quorvel::session::atspi
