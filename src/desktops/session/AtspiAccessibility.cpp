#include "desktops/session/AtspiAccessibility.h"

#include <atspi/atspi.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>

#include "desktops/session/AtspiObjects.h"
#include "desktops/session/AtspiWidgetSearch.h"
#include "desktops/session/Breadcrumbs.h"

namespace quorvel::session {

using namespace atspi;

namespace {

// A call that gets no answer gives up after this long (libatspi's own is 25 s).
constexpr int kCallTimeoutMs = 3000;
constexpr int kStartupTimeoutMs = 15000;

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

gboolean markLate(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

gboolean markReady(gint, GIOCondition, gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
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

Expected<std::string> AtspiAccessibility::readFolder(AtspiAccessible* window, FolderWidget kind) {
    if (kind == FolderWidget::breadcrumbs || kind == FolderWidget::rightBreadcrumbs) {
        return readPaneFolder(window, kind == FolderWidget::rightBreadcrumbs);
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
