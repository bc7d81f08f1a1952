// The part of AtspiAccessibility that keeps a program's listing between
// requests and listens for what could change it.
#include <atspi/atspi.h>

#include <string_view>

#include "desktops/session/AtspiAccessibility.h"

namespace quorvel::session {
namespace {

// What a program says when its windows come, go or change, and when a
// widget a folder is read from changes: a location entry's text or focus, a
// path bar's buttons, a title, a pane shown or hidden.
constexpr const char* kChangeEvents[] = {
    "window:create",
    "window:destroy",
    "window:activate",
    "window:deactivate",
    "object:property-change:accessible-name",
    "object:text-changed",
    "object:children-changed",
    "object:state-changed:checked",
    "object:state-changed:focused",
    "object:state-changed:showing",
};

}  // namespace

KeptListing::Held heldObject(AtspiAccessible* object) {
    return KeptListing::Held(g_object_ref(object), [](const void* kept) { g_object_unref(const_cast<void*>(kept)); });
}

void AtspiAccessibility::listenForChanges() {
    if (!connected_ || changes_ != nullptr) return;
    changes_ = atspi_event_listener_new(
        [](AtspiEvent* event, void* self) {
            auto* reader = static_cast<AtspiAccessibility*>(self);
            if (event->source != nullptr) {
                const bool aboutWindows = std::string_view(event->type).rfind("window:", 0) == 0;
                reader->kept_.heard(event->source, event->source->parent.app, aboutWindows);
            }
            g_boxed_free(ATSPI_TYPE_EVENT, event);
        },
        this, nullptr);
    for (const char* type : kChangeEvents) atspi_event_listener_register(changes_, type, nullptr);
}

void AtspiAccessibility::stopListeningForChanges() {
    if (changes_ == nullptr) return;
    for (const char* type : kChangeEvents) atspi_event_listener_deregister(changes_, type, nullptr);
    g_object_unref(changes_);
    changes_ = nullptr;
}

void AtspiAccessibility::keep(unsigned processId, AtspiAccessible* program, std::size_t programChildren,
                              const std::vector<AccessibleWindow>& windows) {
    if (program_ != nullptr) g_object_unref(program_);
    program_ = nullptr;
    if (changes_ == nullptr || program == nullptr) {
        kept_.forgetAll();
        return;
    }
    program_ = g_object_ref(program);
    std::vector<KeptListing::Held> frames;
    for (AtspiAccessible* frame : frames_) frames.push_back(heldObject(frame));
    kept_.listed(processId, program->parent.app, program, programChildren, std::move(frames), windows);
}

std::optional<std::vector<AccessibleWindow>> AtspiAccessibility::keptWindows(unsigned processId) {
    if (program_ == nullptr || kept_.program() != program_ || !kept_.windows(processId)) return std::nullopt;
    // The one question: the bus delivers what the program sent in the order it sent it, so what it said
    // of its windows before this answer is handled below, before the kept listing is trusted.
    program_->cached_properties &= ~ATSPI_CACHE_CHILDREN;
    GError* failure = nullptr;
    const gint count = atspi_accessible_get_child_count(program_, &failure);
    const bool answered = failure == nullptr && count >= 0;
    g_clear_error(&failure);
    handlePending();
    if (!answered || static_cast<std::size_t>(count) != kept_.programChildren()) {
        kept_.forgetAll();
        return std::nullopt;
    }
    auto windows = kept_.windows(processId);
    if (!windows || !kept_.titlesRepeat()) return windows;
    // Windows of the same title are told apart by where they are, which a moved window does not say:
    // their places are read afresh.
    for (AccessibleWindow& window : *windows) {
        AtspiComponent* component = atspi_accessible_get_component_iface(frame(window.handle));
        if (component == nullptr) continue;
        if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            window.rect = {rect->x, rect->y, rect->width, rect->height};
            g_free(rect);
        }
        g_object_unref(component);
    }
    return windows;
}

}  // namespace quorvel::session
