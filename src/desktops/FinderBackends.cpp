#include "desktops/FinderBackends.h"
#include "desktops/OneAtATimeScriptTasks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "desktops/caja/CajaFinder.h"
#include "desktops/caja/CajaScriptHost.h"
#include "desktops/common/FileManagerFinder.h"
#include "desktops/dolphin/DolphinBus.h"
#include "desktops/dolphin/DolphinScriptHost.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/nemo/NemoScriptHost.h"
#include "desktops/session/AccessibilityStatus.h"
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

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Each name of a colon-separated XDG_CURRENT_DESKTOP.
bool namesDesktop(const std::string& currentDesktop, const std::string& name) {
    const std::string list = ":" + upper(currentDesktop) + ":";
    return list.find(":" + name + ":") != std::string::npos;
}

std::string xfceLine(const std::string& why) {
    xfce::GioXfceBus bus;
    const auto failed = xfce::prepareThunar(bus);
    return "Finder: Xfce, Thunar's windows and xfdesktop's desktop (" + why + "); " +
           (failed ? "Thunar's settings could not be changed: " + failed->localizedDescription
                   : std::string("Thunar keeps each folder's view settings of its own "
                                 "(misc-directory-specific-settings turned on), which a folder needs to keep an "
                                 "order of its own"));
}

std::string cajaLine(const std::string& why) {
    // Earlier versions kept the folders they opened, to guess which one a window showed; windows now say so.
    std::remove((xdg::stateDirectory() + "/caja-opened-folders").c_str());
    return "Finder: MATE, Caja's windows and desktop (" + why + ")";
}

std::string nemoLine(const std::string& why) {
    return "Finder: Cinnamon, Nemo's windows and nemo-desktop's desktop (" + why + ")";
}

std::string dolphinLine(const std::string& why) { return "Finder: KDE, Dolphin's windows (" + why + ")"; }

// Each line once: a window skipped at every timer tick is said once, not every few seconds.
Notice onceEach(std::shared_ptr<Log> log) {
    auto said = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
    return [log = std::move(log), said](const std::string& line) {
        {
            std::lock_guard guard(said->first);
            if (!said->second.insert(line).second) return;
        }
        if (log) log->log(line);
    };
}

// Thunar, Caja and Nemo are read over the accessibility bus.
FinderChoice withAccessibility(FinderChoice choice) {
    if (choice.backend == FinderBackend::xfce || choice.backend == FinderBackend::caja ||
        choice.backend == FinderBackend::nemo) {
        choice.accessibilityLine = session::turnOnAccessibility();
    }
    return choice;
}

}  // namespace

std::optional<FinderRequest> finderRequestFromName(std::string_view name) {
    if (name == "auto") return FinderRequest::automatic;
    if (name == "stand-in") return FinderRequest::standIn;
    if (name == "xfce") return FinderRequest::xfce;
    if (name == "caja") return FinderRequest::caja;
    if (name == "nemo") return FinderRequest::nemo;
    if (name == "dolphin") return FinderRequest::dolphin;
    return std::nullopt;
}

std::string_view backendName(FinderBackend backend) {
    switch (backend) {
        case FinderBackend::xfce: return "xfce";
        case FinderBackend::caja: return "caja";
        case FinderBackend::nemo: return "nemo";
        case FinderBackend::dolphin: return "dolphin";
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
        case FinderBackend::standIn: break;
    }
    return std::nullopt;
}

SessionSignals readSessionSignals() {
    SessionSignals session;
    session.currentDesktop = environment("XDG_CURRENT_DESKTOP");
    // Without an address GIO would try to start a bus of its own.
    if (environment("DBUS_SESSION_BUS_ADDRESS").empty()) return session;
    xfce::GioXfceBus bus;
    session.thunarRunning = bus.nameHasOwner(xfce::kThunarBusName);
    session.xfdesktopRunning = bus.nameHasOwner(xfce::kXfdesktopBusName);
    session.cajaRunning = bus.nameHasOwner(caja::kCajaBusName);
    session.nemoRunning = bus.nameHasOwner(nemo::kNemoBusName) || bus.nameHasOwner(nemo::kNemoDesktopBusName);
    session.dolphinRunning = dolphin::dolphinRunning();
    return session;
}

FinderBackend detectBackend(const SessionSignals& session) {
    const bool xfceRunning = session.thunarRunning || session.xfdesktopRunning;
    if (session.currentDesktop.empty()) {
        if (xfceRunning) return FinderBackend::xfce;
        if (session.cajaRunning) return FinderBackend::caja;
        if (session.nemoRunning) return FinderBackend::nemo;
        return session.dolphinRunning ? FinderBackend::dolphin : FinderBackend::standIn;
    }
    if (namesDesktop(session.currentDesktop, "XFCE") && xfceRunning) return FinderBackend::xfce;
    if (namesDesktop(session.currentDesktop, "MATE") && session.cajaRunning) return FinderBackend::caja;
    if (namesDesktop(session.currentDesktop, "X-CINNAMON") && session.nemoRunning) return FinderBackend::nemo;
    if (namesDesktop(session.currentDesktop, "KDE") && session.dolphinRunning) return FinderBackend::dolphin;
    return FinderBackend::standIn;
}

FinderChoice chooseBackendOnly(FinderRequest request, const std::function<SessionSignals()>& readSignals) {
    switch (request) {
        case FinderRequest::standIn: return {FinderBackend::standIn, "Finder: the stand-in (--finder stand-in)"};
        case FinderRequest::xfce: return {FinderBackend::xfce, xfceLine("--finder xfce")};
        case FinderRequest::caja: return {FinderBackend::caja, cajaLine("--finder caja")};
        case FinderRequest::nemo: return {FinderBackend::nemo, nemoLine("--finder nemo")};
        case FinderRequest::dolphin: return {FinderBackend::dolphin, dolphinLine("--finder dolphin")};
        case FinderRequest::automatic: break;
    }
    const SessionSignals session = readSignals();
    const FinderBackend detected = detectBackend(session);
    if (detected == FinderBackend::caja) return {FinderBackend::caja, cajaLine("found Caja on the session bus")};
    if (detected == FinderBackend::nemo) return {FinderBackend::nemo, nemoLine("found Nemo on the session bus")};
    if (detected == FinderBackend::dolphin) {
        return {FinderBackend::dolphin, dolphinLine("found Dolphin on the session bus")};
    }
    if (detected == FinderBackend::xfce) {
        std::string why = std::string("found ") + (session.thunarRunning ? "Thunar" : "") +
                          (session.thunarRunning && session.xfdesktopRunning ? " and " : "") +
                          (session.xfdesktopRunning ? "xfdesktop" : "") + " on the session bus";
        return {FinderBackend::xfce, xfceLine(why)};
    }
    return {FinderBackend::standIn, "Finder: the stand-in (no supported desktop is running)"};
}

FinderChoice chooseBackend(FinderRequest request, const std::function<SessionSignals()>& readSignals) {
    return withAccessibility(chooseBackendOnly(request, readSignals));
}

finder::ScriptHostFactory scriptHostFactory(FinderBackend backend, finder::Sleeper sleeper, Notice notice) {
    if (backend == FinderBackend::standIn) return {};
    if (backend == FinderBackend::nemo) {
        return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<nemo::NemoScriptHost>(sleeper, notice));
        };
    }
    if (backend == FinderBackend::dolphin) {
        return [sleeper]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<dolphin::DolphinScriptHost>(sleeper));
        };
    }
    if (backend == FinderBackend::caja) {
        return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<caja::CajaScriptHost>(sleeper, notice));
        };
    }
    return [sleeper, notice]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
        return std::unique_ptr<finder::ScriptHost>(std::make_unique<xfce::XfceScriptHost>(sleeper, notice));
    };
}

FinderOption takeFinderOption(int& argc, char** argv) {
    FinderOption option;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string name;
        if (std::strcmp(argv[i], "--finder") == 0) {
            if (i + 1 >= argc) {
                option.error = "--finder needs a name: auto, stand-in, xfce, caja, nemo or dolphin";
                return option;
            }
            name = argv[++i];
        } else if (std::strncmp(argv[i], "--finder=", 9) == 0) {
            name = argv[i] + 9;
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        const auto request = finderRequestFromName(name);
        if (!request) {
            option.error = "unknown Finder \u201c" + name + "\u201d for --finder (auto, stand-in, xfce, caja, nemo or dolphin)";
            return option;
        }
        option.request = *request;
        option.given = true;
    }
    argc = kept;
    argv[argc] = nullptr;
    return option;
}

FinderBackend useFinderBackend(FinderRequest request, Platform& platform, LinuxScriptTaskService::Options scriptOptions) {
    const FinderChoice choice = chooseBackend(request);
    platform.log->log(choice.logLine);
    if (choice.accessibilityLine) platform.log->log(*choice.accessibilityLine);
    if (choice.backend == FinderBackend::standIn) return choice.backend;
    scriptOptions.openHost = scriptHostFactory(choice.backend, scriptOptions.sleeper, onceEach(platform.log));
    // The accessibility bus's reader says here when it had to be replaced.
    session::ReaderProcess::shared()->setLog([log = platform.log](const std::string& line) {
        if (log) log->log(line);
    });
    platform.scriptTasks = std::make_shared<OneAtATimeScriptTasks>(
        std::make_shared<LinuxScriptTaskService>(std::move(scriptOptions)));
    // One display connection answers every question about the front window.
    auto windows = std::make_shared<session::X11WindowSystem>();
    auto lock = std::make_shared<std::mutex>();
    const std::string fileManagerClass = choice.backend == FinderBackend::caja      ? caja::kCajaClass
                                         : choice.backend == FinderBackend::nemo    ? nemo::kNemoClass
                                         : choice.backend == FinderBackend::dolphin ? dolphin::kDolphinClass
                                                                                    : "Thunar";
    platform.workspace = std::make_shared<LinuxWorkspace>([windows, lock, fileManagerClass]() {
        std::lock_guard guard(*lock);
        return frontmostApplication(*windows, fileManagerClass);
    });
    return choice.backend;
}

}  // namespace quorvel::desktops
