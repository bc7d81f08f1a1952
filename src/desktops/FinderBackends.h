#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktops/common/FileManagerFinder.h"
#include "finder/FinderSession.h"
#include "finder/Interpreter.h"
#include "linux/LinuxScriptTaskService.h"
#include "platform/Localizer.h"
#include "platform/Platform.h"

namespace quorvel::desktops {

class FinderPickup;

// What stands behind "Finder".
enum class FinderBackend { standIn, xfce, caja, nemo, dolphin, nautilus };
// What the user asked for with --finder.
enum class FinderRequest { automatic, standIn, xfce, caja, nemo, dolphin, nautilus };

// "auto", "stand-in", "xfce", "caja", "nemo", "dolphin", "nautilus"; nothing for another word.
std::optional<FinderRequest> finderRequestFromName(std::string_view name);
std::string_view backendName(FinderBackend backend);
// The name the user knows the backend's file manager by ("Thunar"), which
// the texts use in place of "Finder"; nothing for the stand-in, which is Finder.
std::optional<std::string> fileManagerName(FinderBackend backend);

// What detection looks at.
struct SessionSignals {
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP
    bool thunarRunning = false;  // org.xfce.FileManager has an owner
    bool xfdesktopRunning = false;  // org.xfce.xfdesktop has an owner
    bool cajaRunning = false;  // org.mate.Caja has an owner
    bool nemoRunning = false;  // org.Nemo or org.NemoDesktop has an owner
    bool dolphinRunning = false;  // a name org.kde.dolphin-PID has an owner
    bool nautilusRunning = false;  // org.gnome.Nautilus has an owner
};
// The session's signals, read now. Without a session bus nothing is running.
SessionSignals readSessionSignals();
// True for the bus names whose owners detection looks at: a change of one of
// them may change what it finds.
bool namesFileManager(std::string_view busName);
// The desktop the session names, when its file manager runs; without a
// name, Xfce when Thunar or xfdesktop runs, else Caja, else Nemo, else
// Dolphin, else GNOME Files when it runs; otherwise the stand-in.
FinderBackend detectBackend(const SessionSignals& session);

// The backend for a request, with the one line that says what was chosen and
// why (and, for Xfce, the one Thunar setting it needs), and the line that
// says accessibility was turned on, when it was.
struct FinderChoice {
    FinderBackend backend = FinderBackend::standIn;
    std::string logLine;
    std::optional<std::string> accessibilityLine = {};
};
FinderChoice chooseBackend(FinderRequest request, const std::function<SessionSignals()>& readSignals = readSessionSignals);
// The choice of a backend that detection found in the session, with its
// lines; `when` follows the reason in the log line (" after Quorvel started").
FinderChoice chooseFound(FinderBackend found, const SessionSignals& session, const std::string& when = "");

// A host for one script against the backend; nothing for the stand-in,
// which keeps its own state file. What a backend notices (a window it
// skipped, and why) goes to the notice.
finder::ScriptHostFactory scriptHostFactory(FinderBackend backend, finder::Sleeper sleeper, Notice notice = {});

// Takes "--finder NAME" (or "--finder=NAME") out of the arguments. Answers
// the request (automatic when absent), or an error message for a bad name.
struct FinderOption {
    FinderRequest request = FinderRequest::automatic;
    bool given = false;
    std::string error;
};
FinderOption takeFinderOption(int& argc, char** argv);

// The texts, with a real file manager's name in place of Finder's, or none.
using LocalizerMaker = std::function<std::shared_ptr<Localizer>(const std::optional<std::string>& fileManager)>;
// What quorvel keeps of its choice until it quits: the backend chosen at the
// start, and, while the stand-in plays Finder under --finder auto, the watch
// that hands Finder to a file manager appearing later.
struct FinderInUse {
    FinderBackend backend = FinderBackend::standIn;
    std::shared_ptr<FinderPickup> pickup;
};
// quorvel: chooses the backend, logs the choice, and points the script
// tasks, the workspace and the texts at it. A name given with --finder is
// kept for good.
FinderInUse useFinderBackend(FinderRequest request, Platform& platform, LinuxScriptTaskService::Options scriptOptions,
                             const LocalizerMaker& makeLocalizer);

}  // namespace quorvel::desktops
