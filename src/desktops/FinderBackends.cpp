/*
 * Decides which file manager quorvel's scripts drive and connects the program's services to it.
 * The choice comes from a --finder option, or from the desktop's name and what runs in the
 * session; making it can also change settings outside quorvel. useFinderBackend puts switchable
 * wrappers into the platform, then points them at the chosen backend: script tasks that take turns
 * at the desktop, a workspace that reads the front window, and texts naming the file manager. When
 * an automatic choice finds nothing, a pickup waits for a file manager and then runs the same
 * switch.
 */
#include "desktops/FinderBackends.h"
#include "desktops/DesktopTurn.h"
#include "desktops/FinderPickup.h"
#include "desktops/OneAtATimeScriptTasks.h"
#include "desktops/SwitchableServices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "desktops/caja/CajaFinder.h"
#include "desktops/caja/CajaScriptHost.h"
#include "desktops/common/FileManagerFinder.h"
#include "desktops/dolphin/DolphinBus.h"
#include "desktops/dolphin/DolphinScriptHost.h"
#include "desktops/dolphin/DolphinTerms.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/nemo/NemoScriptHost.h"
#include "desktops/nautilus/NautilusFinder.h"
#include "desktops/nautilus/NautilusScriptHost.h"
#include "desktops/session/AccessibilityStatus.h"
#include "desktops/session/GioBusNameWatch.h"
#include "desktops/session/GioFileManagerBus.h"
#include "desktops/session/ProcessAccessibility.h"
#include "desktops/session/ActivationWatcher.h"
#include "desktops/session/SessionWindowOrder.h"
#include "desktops/session/SwayWindowSystem.h"
#include "desktops/session/ReaderProcess.h"
#include "desktops/session/X11WindowSystem.h"
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/xfce/XfceFinder.h"
#include "desktops/xfce/XfceScriptHost.h"
#include "linux/LinuxWorkspace.h"
#include "platform/Log.h"
#include "xdg/XdgPaths.h"

namespace quorvel::desktops {
namespace {

// An unset variable and one set to nothing both give "", so callers need only test for empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A process's command name, as the kernel keeps it ("thunar").
std::string commandOf(unsigned pid) {
    // When the process is already gone the file can't be read and the name stays empty. The kernel
    // cuts command names to 15 characters, so a longer program name never compares equal to this
    // in full.
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Bytes go through unsigned char because toupper is undefined for negative values, which a plain
// char can hold for non-ASCII text.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Each name of a colon-separated XDG_CURRENT_DESKTOP.
bool namesDesktop(const std::string& currentDesktop, const std::string& name) {
    // Colons at both ends let the first and last names match like the middle ones: "ubuntu:GNOME"
    // becomes ":UBUNTU:GNOME:", which holds ":GNOME:", while "GNOME-Classic" alone does not match.
    // Only the list is put in capitals, so `name` must be passed in capitals already.
    const std::string list = ":" + upper(currentDesktop) + ":";
    return list.find(":" + name + ":") != std::string::npos;
}

// More than a text: building this line has Thunar's settings prepared, so call it only once Xfce
// is really chosen. A failure there does not undo the choice; it only changes the second half of
// the line.
std::string xfceLine(const std::string& why) {
    xfce::GioXfceBus bus;
    const auto failed = xfce::prepareThunar(bus);
    return "Finder: Xfce, Thunar's windows and xfdesktop's desktop (" + why + "); " +
           (failed ? "Thunar's settings could not be changed: " + failed->localizedDescription
                   : std::string("Thunar keeps each folder's view settings of its own "
                                 "(misc-directory-specific-settings turned on), which a folder needs to keep an "
                                 "order of its own"));
}

// Like xfceLine this acts as well as describes, so it belongs to choosing Caja. The result of the
// removal is ignored: with no such file there is nothing to do.
std::string cajaLine(const std::string& why) {
    // Earlier versions kept the folders they opened, to guess which one a window showed; windows now say so.
    std::remove((xdg::stateDirectory() + "/caja-opened-folders").c_str());
    return "Finder: MATE, Caja's windows and desktop (" + why + ")";
}

std::string nemoLine(const std::string& why) {
    return "Finder: Cinnamon, Nemo's windows and nemo-desktop's desktop (" + why + ")";
}

// Dolphin's default view setting is one for every folder: aligning one folder then sets the order of
// every folder, though Dolphin's other windows (each its own process) keep showing theirs until they
// next load a folder: a reload alone does not change it. Quorvel leaves that choice to the user and
// says what it means, once.
std::string dolphinLine(const std::string& why) {
    // The sharing setting is read when the line is built, at the moment of choosing; the line says
    // nothing of a change the user makes later.
    const std::string line = "Finder: KDE, Dolphin's windows (" + why + ")";
    if (!dolphin::dolphinSharesOneView(xdg::configHome())) return line;
    return line + "; Dolphin shares one view among all folders (its \u201cUse common display style for all "
                  "folders\u201d), so aligning a folder sets the order every folder shows, which Dolphin's other "
                  "windows show when they next load a folder; its \u201cRemember display "
                  "style for each folder\u201d lets each folder keep an order of its own";
}

std::string nautilusLine(const std::string& why) {
    return "Finder: GNOME, GNOME Files' windows; GNOME draws no desktop icons (" + why + ")";
}

// Each line once: a window skipped at every timer tick is said once, not every few seconds.
Notice onceEach(std::shared_ptr<Log> log) {
    // Shared, because a Notice gets copied into the factory and into each script host, and all the
    // copies must remember the same lines. The mutex is there since hosts may speak from different
    // threads. The set keeps each distinct line for as long as a copy lives, so lines should not
    // carry ever-changing text.
    auto said = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    return [log = std::move(log), said](const std::string& line) {
        {
            // The guard ends before the logging below, so a slow log does not hold up other
            // threads. insert's `second` is false for a line already in the set, which ends the
            // call.
            std::lock_guard guard(said->first);
            if (!said->second.insert(line).second) return;
        }
        if (log) log->log(line);
    };
}

// Every real file manager's windows are read over the accessibility bus.
FinderChoice withAccessibility(FinderChoice choice) {
    if (choice.backend != FinderBackend::standIn) {
        choice.accessibilityLine = session::turnOnAccessibility();
    }
    return choice;
}

// What the reader is first asked while it warms: the file manager's windows
// and their folders, read as its script host reads them. Dolphin's and GNOME
// Files' reader is only started.
std::vector<std::string> warmingRequest(FinderBackend backend) {
    // One row for each backend whose windows are read ahead. A backend without a row falls through
    // to the empty request at the end, which only starts the reader.
    struct Reads {
        FinderBackend backend;
        const char* program;
        const char* busName;
        session::FolderWidget widget;
    };
    static const Reads kReads[] = {
        {FinderBackend::xfce, "Thunar", xfce::kThunarBusName, session::FolderWidget::locationEntry},
        {FinderBackend::caja, "Caja", caja::kCajaBusName, session::FolderWidget::locationEntry},
        {FinderBackend::nemo, "Nemo", nemo::kNemoBusName, session::FolderWidget::pathBar},
    };
    for (const Reads& reads : kReads) {
        if (reads.backend != backend) continue;
        const auto pid = session::GioFileManagerBus(reads.program).processOf(reads.busName);
        // Nobody owns the bus name, as when --finder names a file manager that isn't running.
        // There is then no process to read, and the request stays empty. With Thunar as process
        // 1234 the request would be "windows", "1234" and the word for its location entry.
        if (!pid) return {};
        return {"windows", std::to_string(*pid), session::folderWidgetWord(reads.widget)};
    }
    return {};
}

// The active window's program, as a real desktop tells it. One display
// connection answers every question about the front window; in a Wayland
// session the compositor answers (sway, KWin), else the accessibility bus's
// record of which window is active, since X11 sees no native Wayland window.
std::shared_ptr<Workspace> realWorkspace(FinderBackend backend) {
    const auto windowing = session::WindowingEnvironment::current();
    // Three outcomes: the compositor's own windows, X11's when the session is not Wayland, or null
    // in a Wayland session whose compositor gives none. The null is kept on purpose and picks the
    // activation history in the function below.
    std::shared_ptr<session::WindowSystem> windows = session::compositorWindows(windowing);
    if (!windows && !windowing.wayland) windows = std::make_shared<session::X11WindowSystem>();
    // Held by shared pointer along with the window system, so every copy of the function below
    // takes the same lock and questions go over the one connection one at a time.
    auto lock = std::make_shared<std::mutex>();
    const std::string fileManagerClass = backend == FinderBackend::caja      ? caja::kCajaClass
                                         : backend == FinderBackend::nemo    ? nemo::kNemoClass
                                         : backend == FinderBackend::dolphin ? dolphin::kDolphinClass
                                         : backend == FinderBackend::nautilus ? nautilus::kNautilusClass
                                                                              : "Thunar";
    return std::make_shared<LinuxWorkspace>([windows, lock, fileManagerClass]() {
        std::lock_guard guard(*lock);
        // The history knows processes rather than window classes, so commandOf is handed along to
        // turn a process id into a name.
        if (!windows) return frontmostApplication(session::sharedActivationHistory(), fileManagerClass, commandOf);
        return frontmostApplication(*windows, fileManagerClass);
    });
}

// Where sway tells no window order, which window was active is followed
// from the moment a real file manager is used on (KWin's order falls back on it).
void followActivationsWhereNeeded(Log& log) {
    // Nothing is followed on X11, where the window system itself is asked, nor when a sway socket
    // is known. A failure to follow is only logged, and the switch to the backend goes on without
    // it.
    const auto windowing = session::WindowingEnvironment::current();
    if (!windowing.wayland || !windowing.swaySocket.empty()) return;
    if (auto failed = session::followActivations(session::sharedActivationHistory())) log.log(*failed);
}

}  // namespace

// Matches exactly, small letters only: "XFCE" gives nullopt, which takeFinderOption reports as an
// unknown name. A name added here belongs in both of that function's error texts too, since they
// spell the list out.
std::optional<FinderRequest> finderRequestFromName(std::string_view name) {
    if (name == "auto") return FinderRequest::automatic;
    if (name == "stand-in") return FinderRequest::standIn;
    if (name == "xfce") return FinderRequest::xfce;
    if (name == "caja") return FinderRequest::caja;
    if (name == "nemo") return FinderRequest::nemo;
    if (name == "dolphin") return FinderRequest::dolphin;
    if (name == "nautilus") return FinderRequest::nautilus;
    return std::nullopt;
}

// These are the words finderRequestFromName reads, so a backend's name can be given back to
// --finder. The switch has no default label, which lets the compiler warn when a new backend is
// not handled.
std::string_view backendName(FinderBackend backend) {
    switch (backend) {
        case FinderBackend::xfce: return "xfce";
        case FinderBackend::caja: return "caja";
        case FinderBackend::nemo: return "nemo";
        case FinderBackend::dolphin: return "dolphin";
        case FinderBackend::nautilus: return "nautilus";
        case FinderBackend::standIn: break;
    }
    return "stand-in";
}

std::optional<std::string> fileManagerName(FinderBackend backend) {
    switch (backend) {
        case FinderBackend::xfce: return "Thunar";
        case FinderBackend::caja: return "Caja";
        case FinderBackend::nemo: return "Nemo";
        case FinderBackend::dolphin: return "Dolphin";
        case FinderBackend::nautilus: return "Files";  // GNOME's name for it; FileManager.strings translates it
        case FinderBackend::standIn: break;
    }
    return std::nullopt;
}

SessionSignals readSessionSignals() {
    SessionSignals session;
    // Read before the bus is looked at, so the desktop's name is known even when the session has
    // no bus address.
    session.currentDesktop = environment("XDG_CURRENT_DESKTOP");
    // Without an address GIO would try to start a bus of its own.
    if (environment("DBUS_SESSION_BUS_ADDRESS").empty()) return session;
    xfce::GioXfceBus bus;
    session.thunarRunning = bus.nameHasOwner(xfce::kThunarBusName);
    session.xfdesktopRunning = bus.nameHasOwner(xfce::kXfdesktopBusName);
    session.cajaRunning = bus.nameHasOwner(caja::kCajaBusName);
    // Either of Nemo's two names counts, so a session with only the desktop part running is still
    // found.
    session.nemoRunning = bus.nameHasOwner(nemo::kNemoBusName) || bus.nameHasOwner(nemo::kNemoDesktopBusName);
    // Dolphin is asked for separately because its windows are processes of their own, each with
    // its own bus name under a common prefix, so there is no single name to look up.
    session.dolphinRunning = dolphin::dolphinRunning();
    session.nautilusRunning = bus.nameHasOwner(nautilus::kNautilusBusName);
    return session;
}

bool namesFileManager(std::string_view busName) {
    for (const char* name : {xfce::kThunarBusName, xfce::kXfdesktopBusName, caja::kCajaBusName, nemo::kNemoBusName,
                             nemo::kNemoDesktopBusName}) {
        if (busName == name) return true;
    }
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix without searching the rest of the name.
    return busName.rfind(dolphin::kDolphinBusPrefix, 0) == 0;
}

FinderBackend detectBackend(const SessionSignals& session) {
    const bool xfceRunning = session.thunarRunning || session.xfdesktopRunning;
    if (session.currentDesktop.empty()) {
        // The order settles a session where several run: with both Thunar and Caja on the bus,
        // Xfce wins.
        if (xfceRunning) return FinderBackend::xfce;
        if (session.cajaRunning) return FinderBackend::caja;
        if (session.nemoRunning) return FinderBackend::nemo;
        if (session.dolphinRunning) return FinderBackend::dolphin;
        return session.nautilusRunning ? FinderBackend::nautilus : FinderBackend::standIn;
    }
    if (namesDesktop(session.currentDesktop, "XFCE") && xfceRunning) return FinderBackend::xfce;
    if (namesDesktop(session.currentDesktop, "MATE") && session.cajaRunning) return FinderBackend::caja;
    if (namesDesktop(session.currentDesktop, "X-CINNAMON") && session.nemoRunning) return FinderBackend::nemo;
    if (namesDesktop(session.currentDesktop, "KDE") && session.dolphinRunning) return FinderBackend::dolphin;
    if (namesDesktop(session.currentDesktop, "GNOME") && session.nautilusRunning) return FinderBackend::nautilus;
    return FinderBackend::standIn;
}

// Turns a detected backend into a choice with its log line. `when` is added to the reason as it
// stands, so it must be empty or begin with a space. Only Xfce looks at `session`, to say which of
// its two programs was found.
FinderChoice chooseFoundOnly(FinderBackend detected, const SessionSignals& session, const std::string& when) {
    const std::string onBus = " on the session bus" + when;
    if (detected == FinderBackend::caja) return {FinderBackend::caja, cajaLine("found Caja" + onBus)};
    if (detected == FinderBackend::nemo) return {FinderBackend::nemo, nemoLine("found Nemo" + onBus)};
    if (detected == FinderBackend::dolphin) return {FinderBackend::dolphin, dolphinLine("found Dolphin" + onBus)};
    if (detected == FinderBackend::nautilus) {
        return {FinderBackend::nautilus, nautilusLine("found GNOME Files" + onBus)};
    }
    if (detected == FinderBackend::xfce) {
        // With both running this reads "found Thunar and xfdesktop on the session bus"; with one,
        // the other name and the " and " drop out.
        std::string why = std::string("found ") + (session.thunarRunning ? "Thunar" : "") +
                          (session.thunarRunning && session.xfdesktopRunning ? " and " : "") +
                          (session.xfdesktopRunning ? "xfdesktop" : "") + onBus;
        return {FinderBackend::xfce, xfceLine(why)};
    }
    return {FinderBackend::standIn, "Finder: the stand-in (no supported desktop is running)"};
}

// A backend asked for by name is taken without checking that it runs, and the session is not read
// at all. Only the automatic request calls readSignals.
FinderChoice chooseBackendOnly(FinderRequest request, const std::function<SessionSignals()>& readSignals) {
    switch (request) {
        case FinderRequest::standIn: return {FinderBackend::standIn, "Finder: the stand-in (--finder stand-in)"};
        case FinderRequest::xfce: return {FinderBackend::xfce, xfceLine("--finder xfce")};
        case FinderRequest::caja: return {FinderBackend::caja, cajaLine("--finder caja")};
        case FinderRequest::nemo: return {FinderBackend::nemo, nemoLine("--finder nemo")};
        case FinderRequest::dolphin: return {FinderBackend::dolphin, dolphinLine("--finder dolphin")};
        case FinderRequest::nautilus: return {FinderBackend::nautilus, nautilusLine("--finder nautilus")};
        case FinderRequest::automatic: break;
    }
    const SessionSignals session = readSignals();
    return chooseFoundOnly(detectBackend(session), session, "");
}

FinderChoice chooseBackend(FinderRequest request, const std::function<SessionSignals()>& readSignals) {
    return withAccessibility(chooseBackendOnly(request, readSignals));
}

// For a caller that has already detected the backend: the given signals are used and the session
// is not read again.
FinderChoice chooseFound(FinderBackend found, const SessionSignals& session, const std::string& when) {
    return withAccessibility(chooseFoundOnly(found, session, when));
}

// Gives a function that builds a new host for each script, so no host's state passes from one
// script to the next. The sleeper and notice are copied into it, and it may outlive this call.
finder::ScriptHostFactory scriptHostFactory(FinderBackend backend, finder::Sleeper sleeper, Notice notice) {
    // An empty function means there is no desktop to drive; takingTurns hands an empty one back
    // unchanged, so this survives the wrapping.
    if (backend == FinderBackend::standIn) return {};
    if (backend == FinderBackend::nemo) {
        return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<nemo::NemoScriptHost>(sleeper, notice));
        };
    }
    if (backend == FinderBackend::dolphin) {
        return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<dolphin::DolphinScriptHost>(sleeper, notice));
        };
    }
    if (backend == FinderBackend::nautilus) {
        return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<nautilus::NautilusScriptHost>(sleeper, notice));
        };
    }
    if (backend == FinderBackend::caja) {
        return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<caja::CajaScriptHost>(sleeper, notice));
        };
    }
    // What is left after the cases above is Xfce. A new backend needs its own case before this
    // line, or it would get Thunar's host.
    return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
        return std::unique_ptr<finder::ScriptHost>(std::make_unique<xfce::XfceScriptHost>(sleeper, notice));
    };
}

// Takes --finder out of the arguments in place, so later parsing never sees it. From "quorvel
// --finder caja -x", "-x" moves to place 1 and argc becomes 2. When the option is repeated, the
// last one counts. An error returns at once, before argc is changed.
FinderOption takeFinderOption(int& argc, char** argv) {
    FinderOption option;
    // Counts the arguments kept, starting after the program's name. It never runs ahead of `i`, so
    // writing to argv[kept] can't overwrite an argument still to be read.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string name;
        if (std::strcmp(argv[i], "--finder") == 0) {
            if (i + 1 >= argc) {
                option.error = "--finder needs a name: auto, stand-in, xfce, caja, nemo, dolphin or nautilus";
                return option;
            }
            // The next argument is the name whatever it looks like: "--finder --verbose" ends in
            // the unknown-name error rather than in a missing name.
            name = argv[++i];
        } else if (std::strncmp(argv[i], "--finder=", 9) == 0) {
            // 9 is the length of "--finder=". With nothing after it the name is empty and is
            // refused below.
            name = argv[i] + 9;
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        const auto request = finderRequestFromName(name);
        if (!request) {
            option.error = "unknown Finder \u201c" + name + "\u201d for --finder (auto, stand-in, xfce, caja, nemo, dolphin or nautilus)";
            return option;
        }
        option.request = *request;
        option.given = true;
    }
    argc = kept;
    // Keeps the rule that main's argument list ends in a null pointer, which code reading argv
    // without argc relies on.
    argv[argc] = nullptr;
    return option;
}

// Call this before the platform's services are handed out: a pointer copied from the platform
// earlier still leads to the unwrapped service and would not follow the switch.
FinderInUse useFinderBackend(FinderRequest request, Platform& platform, LinuxScriptTaskService::Options scriptOptions,
                             const LocalizerMaker& makeLocalizer) {
    const FinderChoice choice = chooseBackend(request);
    const std::shared_ptr<Log> log = platform.log;
    log->log(choice.logLine);
    if (choice.accessibilityLine) log->log(*choice.accessibilityLine);
    // The wrappers start out with the platform's present services, so scripts and the workspace
    // work even if no file manager is ever found.
    auto tasks = std::make_shared<SwitchableScriptTasks>(platform.scriptTasks);
    auto workspace = std::make_shared<SwitchableWorkspace>(platform.workspace);
    auto texts = std::make_shared<SwitchableLocalizer>(makeLocalizer(fileManagerName(choice.backend)));
    platform.scriptTasks = tasks;
    platform.workspace = workspace;
    platform.localizer = texts;
    // The accessibility bus's reader says here when it had to be replaced.
    session::ReaderProcess::shared()->setLog([log](const std::string& line) {
        if (log) log->log(line);
    });
    // Points the wrappers at a backend. Everything is captured by value, makeLocalizer included,
    // because the pickup can run this long after useFinderBackend has returned.
    const auto use = [=](FinderBackend backend) {
        // Comes before the workspace is switched, since in some Wayland sessions the new workspace
        // answers from the history this begins to fill.
        followActivationsWhereNeeded(*log);
        // A fresh copy each time, so the captured options stay as they were given. The host
        // factory below replaces only openHost.
        LinuxScriptTaskService::Options options = scriptOptions;
        // quorvel-finder's runs on the desktop and these take turns.
        options.openHost = takingTurns(scriptHostFactory(backend, options.sleeper, onceEach(log)),
                                       {DesktopTurn::defaultLockPath(), "quorvel", DesktopTurn::kLongestWait,
                                        DesktopTurn::kRetryEvery, {}, [log](const std::string& holder) {
                                            // Said once for each wait, naming the program from the
                                            // lock file. The lock is tried every 10 ms for up to
                                            // 30 seconds, 3000 waits, after which the script fails
                                            // with an error instead of running.
                                            log->log("Waiting for " + holder + ", which is driving the desktop");
                                        }});
        // The old task service is replaced behind the wrapper, so holders of platform.scriptTasks
        // need not be told.
        tasks->use(std::make_shared<OneAtATimeScriptTasks>(std::make_shared<LinuxScriptTaskService>(std::move(options))));
        workspace->use(realWorkspace(backend));
        texts->use(makeLocalizer(fileManagerName(backend)));
        // Starting the reader and its first walk take a while: done now, the first hot key finds them done.
        session::ReaderProcess::shared()->warm([backend] { return warmingRequest(backend); },
                                               session::ProcessAccessibility::kAnswerBound);
    };
    // A real file manager is put to use at once, and there is nothing left to wait for, hence no
    // pickup.
    if (choice.backend != FinderBackend::standIn) {
        use(choice.backend);
        return {choice.backend, nullptr};
    }
    if (request != FinderRequest::automatic) return {choice.backend, nullptr};
    auto pickup = std::make_shared<FinderPickup>(
        platform.mainQueue, std::make_unique<session::GioBusNameWatch>(), readSessionSignals,
        [log, use](FinderBackend backend, const SessionSignals& session) {
            // The signals the pickup read are passed on, so the log line describes the session
            // that led to this backend. This also does the preparations and turns accessibility
            // on, which must come before the backend is used.
            const FinderChoice found = chooseFound(backend, session, " after Quorvel started");
            log->log(found.logLine);
            if (found.accessibilityLine) log->log(*found.accessibilityLine);
            use(found.backend);
        });
    if (!pickup->start()) return {choice.backend, nullptr};
    return {choice.backend, pickup};
}

}  // namespace quorvel::desktops
