/*
 * Reads accessibility bus objects through libatspi and searches their subtrees, turning C results
 * into C++ values and references the caller must give back. The walks build on childrenOf, whose
 * vector owns one reference per element until release drops them. Names, roles and states may come
 * from libatspi's cache, so forget has to come before a read that must be fresh. The single-object
 * readers drop the error and answer with an empty, false or zero value, so a caller cannot tell a
 * failed read from a plain one, except in textOf.
 */
#include "desktops/session/AtspiObjects.h"

#include <algorithm>

namespace quorvel::session::atspi {

// Frees the error it is given, so the caller's pointer must not be used afterwards.
std::string take(GError* failure) {
    std::string message = failure != nullptr ? failure->message : "no answer";
    if (failure != nullptr) g_error_free(failure);
    return message;
}

// Clears the bits on this one object only; its children and parents keep what was cached of them.
void forget(AtspiAccessible* object, unsigned bits) {
    if (object != nullptr) object->cached_properties &= ~bits;
}

std::string nameOf(AtspiAccessible* object) {
    gchar* name = atspi_accessible_get_name(object, nullptr);
    std::string value = name != nullptr ? name : "";
    g_free(name);
    return value;
}

AtspiRole roleOf(AtspiAccessible* object) { return atspi_accessible_get_role(object, nullptr); }

bool hasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (states == nullptr) return false;
    const bool has = atspi_state_set_contains(states, state) != FALSE;
    g_object_unref(states);
    return has;
}

std::optional<std::string> textOf(AtspiAccessible* object) {
    AtspiText* text = atspi_accessible_get_text_iface(object);
    if (text == nullptr) return std::nullopt;
    GError* failure = nullptr;
    // An end offset of -1 means up to the end of the text. An empty text gives an empty string, a
    // failed read gives nothing.
    gchar* value = atspi_text_get_text(text, 0, -1, &failure);
    g_object_unref(text);
    if (value == nullptr) {
        g_clear_error(&failure);
        return std::nullopt;
    }
    std::string result(value);
    g_free(value);
    return result;
}

std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* object) {
    std::vector<AtspiAccessible*> children;
    // The count is -1 on failure, so the loop does not run and the result is empty.
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count; ++i) {
        // A child that cannot be fetched is left out, so a position in the vector may differ from
        // the child's index on the bus.
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) children.push_back(child);
    }
    return children;
}

void release(std::vector<AtspiAccessible*>& objects) {
    for (AtspiAccessible* object : objects) g_object_unref(object);
    objects.clear();
}

// The first object in depth-first order that is wanted, not looking into
// the subtrees of the roles skipped (the folder's own items, lists and
// menus are large). A new reference, or null.
AtspiAccessible* findFirst(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& wanted,
                           const std::vector<AtspiRole>& skipped, int depth) {
    if (depth > kMostDepth) return nullptr;
    std::vector<AtspiAccessible*> children = childrenOf(root);
    AtspiAccessible* found = nullptr;
    for (AtspiAccessible* child : children) {
        // Tested before the role is looked at, so an object of a skipped role can itself be found;
        // only what lies below it is passed over.
        if (wanted(child)) {
            // Needs its own reference, since release below drops the one held by the vector.
            found = g_object_ref(child);
            break;
        }
        const AtspiRole role = roleOf(child);
        if (std::find(skipped.begin(), skipped.end(), role) != skipped.end()) continue;
        if ((found = findFirst(child, wanted, skipped, depth + 1)) != nullptr) break;
    }
    release(children);
    return found;
}

// The first wanted object nearest the root, looked for a level at a time: a
// window's menu bar sits a level or two down, after its tool bar and views
// (in Caja and Nemo), whose many widgets a depth-first walk would read
// first, a round trip each. A new reference, or null.
AtspiAccessible* findShallowest(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& wanted) {
    constexpr int kMostLevels = 4;
    std::vector<AtspiAccessible*> level = childrenOf(root);
    AtspiAccessible* found = nullptr;
    for (int depth = 0; depth < kMostLevels && found == nullptr && !level.empty(); ++depth) {
        std::vector<AtspiAccessible*> next;
        for (AtspiAccessible* object : level) {
            if (wanted(object)) {
                found = g_object_ref(object);
                break;
            }
            // The last level is tested but not expanded: with four levels, depth 3 reads no
            // children, so nothing deeper costs a round trip.
            if (depth + 1 < kMostLevels) {
                for (AtspiAccessible* child : childrenOf(object)) next.push_back(child);
            }
        }
        release(level);
        level = std::move(next);
    }
    // After a find, this holds the children already gathered for the next level, whose references
    // must still be dropped.
    release(level);
    return found;
}

const std::vector<AtspiRole>& bulkyRoles() {
    static const std::vector<AtspiRole> roles{ATSPI_ROLE_MENU_BAR,    ATSPI_ROLE_TABLE,     ATSPI_ROLE_TREE_TABLE,
                                              ATSPI_ROLE_TREE,        ATSPI_ROLE_LAYERED_PANE, ATSPI_ROLE_PAGE_TAB_LIST,
                                              ATSPI_ROLE_STATUS_BAR,  ATSPI_ROLE_SCROLL_PANE};
    return roles;
}

AtspiAccessible* findToolBar(AtspiAccessible* frame) {
    return findFirst(frame, [](AtspiAccessible* o) { return roleOf(o) == ATSPI_ROLE_TOOL_BAR; }, bulkyRoles());
}

int leftEdge(AtspiAccessible* object) {
    // Stays 0 when the position cannot be read, which sorts like an object at the screen's left
    // edge.
    int x = 0;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(object)) {
        if (AtspiPoint* at = atspi_component_get_position(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            x = at->x;
            g_free(at);
        }
        g_object_unref(component);
    }
    return x;
}

bool isShowing(AtspiAccessible* object) {
    // Without this, a pane hidden or shown since the last read could still be reported in its old
    // state.
    forget(object, ATSPI_CACHE_STATES);
    return hasState(object, ATSPI_STATE_SHOWING);
}

}  // namespace quorvel::session::atspi
