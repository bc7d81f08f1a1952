#include "desktops/session/AtspiAccessibility.h"

#include <atspi/atspi.h>
#include <glib-unix.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>

#include "desktops/session/Breadcrumbs.h"

namespace quorvel::session {
namespace {

// A call that gets no answer gives up after this long (libatspi's own is 25 s).
constexpr int kCallTimeoutMs = 3000;
constexpr int kStartupTimeoutMs = 15000;
// Deep enough for every file manager's tool bar and location bar.
constexpr int kMostDepth = 14;

std::mutex& atspiLock() {
    static std::mutex lock;
    return lock;
}

GMainContext* ourContext() {
    static GMainContext* context = g_main_context_new();
    return context;
}

// libatspi's connection to the accessibility bus, made when a reader is
// made and let go with it: each script starts from a fresh connection, as a
// process of its own would, and nothing a program said to an earlier one is
// relied on. Only one reader exists at a time.
bool connect() {
    const int failed = atspi_init();
    if (failed > 1) return false;  // 1 only says it was done already
    atspi_set_main_context(ourContext());
    atspi_set_timeout(kCallTimeoutMs, kStartupTimeoutMs);
    return true;
}

// Handles what libatspi received meanwhile (its cache's updates), so that
// nothing piles up between reads.
void drain() {
    while (g_main_context_iteration(ourContext(), FALSE)) {
    }
}

PlatformError error(std::string message) { return PlatformError::withMessage(std::move(message)); }

PlatformError noBus() {
    return error("Can't reach the accessibility bus (at-spi2-core), so the file manager's windows can't be read.");
}

std::string take(GError* failure) {
    std::string message = failure != nullptr ? failure->message : "no answer";
    if (failure != nullptr) g_error_free(failure);
    return message;
}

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
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) children.push_back(child);
    }
    return children;
}

gboolean markLate(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

gboolean markReady(gint, GIOCondition, gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

void release(std::vector<AtspiAccessible*>& objects) {
    for (AtspiAccessible* object : objects) g_object_unref(object);
    objects.clear();
}

// The first object in depth-first order that is wanted, not looking into
// the subtrees of the roles skipped (the folder's own items, lists and
// menus are large). A new reference, or null.
AtspiAccessible* findFirst(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& wanted,
                           const std::vector<AtspiRole>& skipped, int depth = 0) {
    if (depth > kMostDepth) return nullptr;
    std::vector<AtspiAccessible*> children = childrenOf(root);
    AtspiAccessible* found = nullptr;
    for (AtspiAccessible* child : children) {
        if (wanted(child)) {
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
            if (depth + 1 < kMostLevels) {
                for (AtspiAccessible* child : childrenOf(object)) next.push_back(child);
            }
        }
        release(level);
        level = std::move(next);
    }
    release(level);
    return found;
}

const std::vector<AtspiRole>& bulkyRoles() {
    static const std::vector<AtspiRole> roles{ATSPI_ROLE_MENU_BAR,    ATSPI_ROLE_TABLE,     ATSPI_ROLE_TREE_TABLE,
                                              ATSPI_ROLE_TREE,        ATSPI_ROLE_LAYERED_PANE, ATSPI_ROLE_PAGE_TAB_LIST,
                                              ATSPI_ROLE_STATUS_BAR,  ATSPI_ROLE_SCROLL_PANE};
    return roles;
}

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

// The labels of the buttons inside the bar's scrolled part, in order; the
// menu button beside it is not a breadcrumb. The buttons are made anew as
// the window moves between folders, so nothing of them is taken from the cache.
void collectCrumbs(AtspiAccessible* object, std::vector<std::string>& labels, int depth = 0) {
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

AtspiAccessible* findToolBar(AtspiAccessible* frame) {
    return findFirst(frame, [](AtspiAccessible* o) { return roleOf(o) == ATSPI_ROLE_TOOL_BAR; }, bulkyRoles());
}

bool isEditModeBox(AtspiAccessible* object) {
    return roleOf(object) == ATSPI_ROLE_CHECK_BOX && nameOf(object) == "Edit mode";
}

int leftEdge(AtspiAccessible* object) {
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

bool isShowing(AtspiAccessible* object) {
    forget(object, ATSPI_CACHE_STATES);
    return hasState(object, ATSPI_STATE_SHOWING);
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

}  // namespace

AtspiAccessibility::AtspiAccessibility() : guard_(atspiLock()) { connected_ = connect(); }

void AtspiAccessibility::listenForTitles() {
    if (!connected_ || titles_ != nullptr) return;
    titles_ = atspi_event_listener_new(
        [](AtspiEvent* event, void* self) {
            auto* reader = static_cast<AtspiAccessibility*>(self);
            if (reader->watched_.count(event->source) > 0) reader->retitled_.insert(event->source);
            g_boxed_free(ATSPI_TYPE_EVENT, event);
        },
        this, nullptr);
    atspi_event_listener_register(titles_, "object:property-change:accessible-name", nullptr);
}

std::optional<PlatformError> AtspiAccessibility::watchTitle(int handle) {
    if (!connected_) return noBus();
    AtspiAccessible* window = frame(handle);
    if (window == nullptr) return error("The window is no longer there.");
    listenForTitles();
    drain();  // what was set before now does not count
    watched_.insert(window);
    retitled_.erase(window);
    return std::nullopt;
}

bool AtspiAccessibility::awaitTitle(int handle, std::chrono::milliseconds bound) {
    AtspiAccessible* window = frame(handle);
    if (!connected_ || window == nullptr || watched_.count(window) == 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool late = false;
    while (retitled_.count(window) == 0 && !late) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Wakes the loop at the deadline if nothing else does.
        GSource* timer = g_timeout_source_new(static_cast<guint>(left.count()));
        g_source_set_callback(timer, G_SOURCE_FUNC(markLate), &late, nullptr);
        g_source_attach(timer, ourContext());
        g_main_context_iteration(ourContext(), TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    watched_.erase(window);
    return retitled_.erase(window) > 0;
}

void AtspiAccessibility::handlePending() { drain(); }

AtspiAccessibility::~AtspiAccessibility() {
    stopListeningForChanges();
    kept_ = KeptListing{};
    readFrom_.clear();
    if (program_ != nullptr) g_object_unref(program_);
    if (titles_ != nullptr) {
        atspi_event_listener_deregister(titles_, "object:property-change:accessible-name", nullptr);
        g_object_unref(titles_);
    }
    for (auto& [key, object] : widgets_) g_object_unref(object);
    while (!onePane_.empty()) dropOnePane(onePane_.begin());
    release(frames_);
    drain();
    if (connected_) atspi_exit();
}

Expected<std::vector<AccessibleWindow>> AtspiAccessibility::windowsOf(unsigned processId) {
    if (!connected_) return noBus();
    drain();
    if (auto kept = keptWindows(processId)) return *kept;
    const std::size_t heardBefore = kept_.heardSoFar();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) return noBus();
    forget(desktop, ATSPI_CACHE_CHILDREN);
    std::vector<AtspiAccessible*> applications = childrenOf(desktop);
    g_object_unref(desktop);
    std::vector<AtspiAccessible*> frames;
    // The program, and how many windows of every kind it has, when it is one object on the bus.
    AtspiAccessible* program = nullptr;
    std::size_t programChildren = 0;
    int programs = 0;
    for (AtspiAccessible* application : applications) {
        if (atspi_accessible_get_process_id(application, nullptr) != processId) continue;
        forget(application, ATSPI_CACHE_CHILDREN);
        const std::vector<AtspiAccessible*> children = childrenOf(application);
        program = application;
        programChildren = children.size();
        ++programs;
        for (AtspiAccessible* child : children) {
            if (roleOf(child) == ATSPI_ROLE_FRAME) {
                frames.push_back(child);
            } else {
                g_object_unref(child);
            }
        }
    }

    // Widgets of windows that are gone are let go.
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        if (std::find(frames.begin(), frames.end(), it->first.first) == frames.end()) {
            g_object_unref(it->second);
            it = widgets_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = onePane_.begin(); it != onePane_.end();) {
        const bool gone = std::find(frames.begin(), frames.end(), it->first) == frames.end();
        it = gone ? dropOnePane(it) : std::next(it);
    }
    release(frames_);
    frames_ = std::move(frames);

    std::vector<AccessibleWindow> windows;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        AtspiAccessible* frame = frames_[i];
        forget(frame, ATSPI_CACHE_STATES | ATSPI_CACHE_NAME);
        AccessibleWindow window{static_cast<int>(i), nameOf(frame), hasState(frame, ATSPI_STATE_ACTIVE), {}};
        if (AtspiComponent* component = atspi_accessible_get_component_iface(frame)) {
            if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                window.rect = {rect->x, rect->y, rect->width, rect->height};
                g_free(rect);
            }
            g_object_unref(component);
        }
        windows.push_back(std::move(window));
    }
    keep(processId, programs == 1 ? program : nullptr, programChildren, windows);
    if (kept_.heardSoFar() != heardBefore) kept_.forgetAll();  // the program spoke while it was read
    release(applications);
    return windows;
}

void AtspiAccessibility::waitForInput(int fd) {
    bool ready = false;
    GSource* source = g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    g_source_set_callback(source, G_SOURCE_FUNC(markReady), &ready, nullptr);
    g_source_attach(source, ourContext());
    while (!ready) g_main_context_iteration(ourContext(), TRUE);
    g_source_unref(source);
}

AtspiAccessible* AtspiAccessibility::frame(int handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= frames_.size()) return nullptr;
    return frames_[static_cast<std::size_t>(handle)];
}

// Found once per window and kept.
AtspiAccessible* AtspiAccessibility::foundWidget(AtspiAccessible* frame, const std::string& kind) {
    const auto key = std::make_pair(frame, kind);
    if (const auto it = widgets_.find(key); it != widgets_.end()) return it->second;
    AtspiAccessible* found = findWidget(frame, kind);
    if (found == nullptr) {
        // What was cached of the window may predate the widget (a window still being built): look once more,
        // afresh. Only this window's cache goes, and only when the widget wasn't found.
        atspi_accessible_clear_cache(frame);
        found = findWidget(frame, kind);
    }
    if (found != nullptr) widgets_.emplace(key, found);
    return found;
}

// Found once per window and kept; a menu item keeps every other item of its menu found in the same walk.
AtspiAccessible* AtspiAccessibility::widget(AtspiAccessible* frame, const std::string& kind) {
    if (kind.rfind("menu:", 0) != 0 || widgets_.count(std::make_pair(frame, kind)) > 0) return foundWidget(frame, kind);
    const std::string menu = kind.substr(0, kind.find('/') + 1);  // "menu:View/"
    for (int attempt = 0; attempt < 2; ++attempt) {
        // What was cached of the window may predate the menu: looked at once more, afresh.
        if (attempt > 0) atspi_accessible_clear_cache(frame);
        for (auto& [name, object] : menuItems(frame, menu.substr(5, menu.size() - 6))) {
            if (!widgets_.emplace(std::make_pair(frame, menu + name), object).second) g_object_unref(object);
        }
        if (const auto it = widgets_.find(std::make_pair(frame, kind)); it != widgets_.end()) return it->second;
    }
    return nullptr;
}

namespace {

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

void AtspiAccessibility::forgetWidget(AtspiAccessible* frame, const std::string& kind) {
    if (const auto it = widgets_.find(std::make_pair(frame, kind)); it != widgets_.end()) {
        g_object_unref(it->second);
        widgets_.erase(it);
    }
}

Expected<std::string> AtspiAccessibility::folderShown(int handle, FolderWidget kind) {
    if (!connected_) return noBus();
    drain();
    AtspiAccessible* window = frame(handle);
    if (window == nullptr) return error("The window is no longer there.");
    const std::string widgetKind = kind == FolderWidget::locationEntry      ? "location"
                                   : kind == FolderWidget::pathBar          ? "pathbar"
                                   : kind == FolderWidget::breadcrumbs      ? "crumbs:left"
                                   : kind == FolderWidget::rightBreadcrumbs ? "crumbs:right"
                                                                            : "crumblabels";
    if (auto kept = kept_.folder(handle, kind)) return *kept;
    const bool foundEarlier = widgets_.count(std::make_pair(window, widgetKind)) > 0;
    readFrom_.clear();
    const std::size_t heardBefore = kept_.heardSoFar();
    auto folder = readFolder(window, kind);
    if (!folder && foundEarlier) {
        // A widget found earlier may have been replaced since (a window that switched its location bar's style).
        forgetWidget(window, widgetKind);
        readFrom_.clear();
        folder = readFolder(window, kind);
    }
    // Kept only when it was read from a widget whose changes are heard.
    // Nor when the program spoke while it was read.
    if (!readFrom_.empty() && kept_.heardSoFar() == heardBefore) {
        kept_.folderRead(handle, kind, std::move(readFrom_), folder);
    }
    readFrom_.clear();
    return folder;
}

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

Expected<std::string> AtspiAccessibility::readFolder(AtspiAccessible* window, FolderWidget kind) {
    if (kind == FolderWidget::breadcrumbs || kind == FolderWidget::rightBreadcrumbs) {
        const bool right = kind == FolderWidget::rightBreadcrumbs;
        AtspiAccessible* navigator = paneNavigator(window, right);
        if (navigator == nullptr) return error(right ? kNoSecondPane : "it has no location bar");
        auto crumbs = crumbsOf(navigator);
        if (!crumbs) return crumbs.error();
        const char* home = std::getenv("HOME");
        return pathFromBreadcrumbs(*crumbs, readUserPlaces(), home != nullptr ? home : "", isFolderPath);
    }
    if (kind == FolderWidget::locationEntry) {
        AtspiAccessible* entry = widget(window, "location");
        if (entry == nullptr) return error("its location bar shows no full path");
        readFrom_.push_back(heldObject(entry));  // its text and its focus are heard of
        forget(entry, ATSPI_CACHE_STATES);
        // What is being typed there is not the folder shown.
        if (hasState(entry, ATSPI_STATE_FOCUSED)) return error("its location bar is being edited");
        auto text = textOf(entry);
        if (!text || text->empty() || text->front() != '/') return error("its location bar shows no full path");
        while (text->size() > 1 && text->back() == '/') text->pop_back();
        return *text;
    }
    if (kind == FolderWidget::crumbLabels) {
        AtspiAccessible* bar = widget(window, "crumblabels");
        if (bar == nullptr) return error("it has no breadcrumbs");
        std::vector<std::string> labels;
        forget(bar, ATSPI_CACHE_CHILDREN);
        std::vector<AtspiAccessible*> children = childrenOf(bar);
        for (AtspiAccessible* child : children) {
            if (roleOf(child) == ATSPI_ROLE_SCROLL_PANE) collectCrumbs(child, labels);
        }
        release(children);
        if (labels.empty()) return error("its breadcrumbs show no folder");
        return breadcrumbsText(labels);
    }
    AtspiAccessible* bar = widget(window, "pathbar");
    if (bar == nullptr) return error("it has no path bar");
    // The buttons are made anew as the window moves between folders.
    forget(bar, ATSPI_CACHE_CHILDREN);
    std::vector<AtspiAccessible*> children = childrenOf(bar);
    std::vector<std::string> names;
    std::vector<bool> checked;
    // Buttons coming and going, and which one is checked, are heard of.
    readFrom_.push_back(heldObject(bar));
    for (AtspiAccessible* child : children) {
        readFrom_.push_back(heldObject(child));
        if (roleOf(child) != ATSPI_ROLE_TOGGLE_BUTTON) continue;
        forget(child, ATSPI_CACHE_STATES | ATSPI_CACHE_NAME);
        names.push_back(nameOf(child));
        checked.push_back(hasState(child, ATSPI_STATE_CHECKED));
    }
    release(children);
    auto path = pathFromPathBar(names, checked);
    if (!path) return error("its path bar shows no whole path");
    return *path;
}

std::optional<PlatformError> AtspiAccessibility::press(int handle, const Control& control) {
    if (!connected_) return noBus();
    drain();
    kept_.forgetAll();  // what a control does is read afresh, not only heard of
    AtspiAccessible* window = frame(handle);
    if (window == nullptr) return error("The window is no longer there.");
    std::string kind;
    if (control.kind == Control::Kind::button && control.names.size() == 1) {
        kind = "button:" + control.names[0];
    } else if (control.kind == Control::Kind::menuItem && control.names.size() == 2) {
        kind = "menu:" + control.names[0] + "/" + control.names[1];
    } else {
        return error("Can't press " + control.describe() + ": no such control.");
    }
    std::optional<PlatformError> failed;
    // A control found earlier may have been replaced since: it is looked for afresh once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) forgetWidget(window, kind);
        AtspiAccessible* target = widget(window, kind);
        if (target == nullptr) return error("The window has no " + control.describe() + " to press.");
        AtspiAction* action = atspi_accessible_get_action_iface(target);
        if (action == nullptr) {
            failed = error("The " + control.describe() + " can't be pressed.");
            continue;
        }
        GError* failure = nullptr;
        const gboolean done = atspi_action_do_action(action, 0, &failure);
        g_object_unref(action);
        if (done) return std::nullopt;
        failed = error("Pressing the " + control.describe() + " did nothing: " + take(failure));
    }
    return failed;
}

Expected<bool> AtspiAccessibility::isChecked(int handle, const Control& control) {
    if (!connected_) return noBus();
    drain();
    AtspiAccessible* window = frame(handle);
    if (window == nullptr) return error("The window is no longer there.");
    if (control.kind != Control::Kind::menuItem || control.names.size() != 2) {
        return error("Can't tell whether " + control.describe() + " is checked: only menu items are.");
    }
    AtspiAccessible* item = widget(window, "menu:" + control.names[0] + "/" + control.names[1]);
    if (item == nullptr) return error("The window has no " + control.describe() + ".");
    // A press changes the state after its answer, on the program's main loop: read it afresh.
    forget(item, ATSPI_CACHE_STATES);
    return hasState(item, ATSPI_STATE_CHECKED);
}

}  // namespace quorvel::session
