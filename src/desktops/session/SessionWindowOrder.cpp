/*
 * Chooses which source orders a program's windows from front to back. The environment is read into
 * a WindowingEnvironment, from which a compositor reader is made where one is known; each topFirst
 * call then tries X11, the compositor and the activation history in turn and reports the source it
 * settled on. Outside Wayland only X11 is asked.
 */
#include "desktops/session/SessionWindowOrder.h"

#include <cstdlib>

#include "desktops/session/ActivationHistory.h"
#include "desktops/session/KWinWindowSystem.h"
#include "desktops/session/SwayWindowSystem.h"

namespace quorvel::session {
namespace {

constexpr const char* kX11Source = "the X11 stacking order";
constexpr const char* kSwaySource = "sway's focus order, most recently focused first";
constexpr const char* kKWinSource = "KWin's stacking order";

// An unset variable and one set to nothing both come back empty, so the callers treat them alike.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

WindowingEnvironment WindowingEnvironment::current() {
    WindowingEnvironment environment{!variable("DISPLAY").empty(), !variable("WAYLAND_DISPLAY").empty(),
                                     variable("SWAYSOCK")};
    // The bus is asked last: on X11, or with a sway socket named, the && stops before that call.
    environment.kwin = environment.wayland && environment.swaySocket.empty() && kwinOnSessionBus();
    return environment;
}

std::unique_ptr<WindowSystem> compositorWindows(const WindowingEnvironment& environment) {
    if (!environment.wayland) return nullptr;
    if (!environment.swaySocket.empty()) return std::make_unique<SwayWindowSystem>(environment.swaySocket);
    if (environment.kwin) return std::make_unique<KWinWindowSystem>();
    return nullptr;
}

WindowOrder& SessionWindowOrder::sharedHistory() { return sharedActivationHistory(); }

// x11 and history are held by reference and must outlive this object. A compositor passed in is
// used as given; only a null one is looked up from the environment.
SessionWindowOrder::SessionWindowOrder(WindowSystem& x11, WindowingEnvironment environment, Say said,
                                       std::unique_ptr<WindowSystem> compositor, WindowOrder& history)
    : x11_(x11), environment_(std::move(environment)), said_(std::move(said)), compositor_(std::move(compositor)),
      history_(history) {
    // Reads the member and not the parameter, which has been moved from by now.
    if (!compositor_) compositor_ = compositorWindows(environment_);
}

void SessionWindowOrder::say(const std::string& line) const {
    if (said_) said_(line);
}

Expected<OrderedWindows> SessionWindowOrder::topFirst(const std::vector<AccessibleWindow>& accessible,
                                                      unsigned processId) {
    SystemWindowOrder x11(x11_, kX11Source);
    if (!environment_.wayland) {
        // With no Wayland there is nothing to fall back on, so an error from X11 goes straight to
        // the caller.
        auto ordered = x11.topFirst(accessible, processId);
        if (ordered) say("Window order: the X11 stacking order");
        return ordered;
    }
    // A program under XWayland has its windows on X11, and only there.
    if (environment_.x11) {
        auto ordered = x11.topFirst(accessible, processId);
        // Neither an error nor an empty list ends the search: a native Wayland program has no
        // windows on X11, so the next source is asked.
        if (ordered && !ordered->topFirst.empty()) {
            say("Window order: the X11 stacking order (the file manager runs under XWayland)");
            return ordered;
        }
    }
    if (compositor_) {
        const bool sway = !environment_.swaySocket.empty();
        if (!compositorFailure_) {
            SystemWindowOrder compositor(*compositor_, sway ? kSwaySource : kKWinSource);
            auto ordered = compositor.topFirst(accessible, processId);
            if (ordered) {
                say(sway ? "Window order: sway's focus order, most recently focused first (its IPC socket, SWAYSOCK)"
                         : "Window order: KWin's stacking order (its scripting interface, org.kde.KWin)");
                return ordered;
            }
            // Kept for the life of this object: later calls skip the compositor, give this same
            // reason again and go to the history.
            compositorFailure_ = ordered.error().localizedDescription;
        }
        say(std::string("Window order: the record of which window was active, kept since Quorvel started, since ") +
            (sway ? "sway's IPC" : "KWin's scripting") + " could not be read: " + *compositorFailure_);
    } else {
        say("Window order: the record of which window was active, kept since Quorvel started (this Wayland "
            "compositor tells no window order)");
    }
    return history_.topFirst(accessible, processId);
}

}  // namespace quorvel::session
