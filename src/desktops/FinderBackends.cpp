#include "desktops/FinderBackends.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "desktops/caja/CajaFinder.h"
#include "desktops/caja/CajaScriptHost.h"
#include "desktops/dolphin/DolphinBus.h"
#include "desktops/dolphin/DolphinScriptHost.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/nemo/NemoScriptHost.h"
#include "desktops/session/GioFolderMetadata.h"
#include "desktops/xfce/GioXfceBus.h"
#include "desktops/session/X11WindowSystem.h"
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
                   : std::string("Thunar now shows full paths in window titles and keeps each folder's view "
                                 "settings of its own"));
}

std::string cajaLine(const std::string& why) {
    return "Finder: MATE, Caja's windows and desktop (" + why + ")";
}

std::string nemoLine(const std::string& why) {
    const auto failed = nemo::prepareNemo();
    return "Finder: Cinnamon, Nemo's windows and nemo-desktop's desktop (" + why + "); " +
           (failed ? "Nemo's settings could not be changed: " + failed->localizedDescription
                   : std::string("Nemo now shows full paths in window titles"));
}

std::string dolphinLine(const std::string& why) {
    const auto failed = dolphin::prepareDolphin(xdg::configHome());
    return "Finder: KDE, Dolphin's windows (" + why + "); " +
           (failed ? "Dolphin's settings could not be changed: " + failed->localizedDescription
                   : std::string("Dolphin shows full paths in window titles (a running Dolphin from its next start)"));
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

FinderChoice chooseBackend(FinderRequest request, const std::function<SessionSignals()>& readSignals) {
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

finder::ScriptHostFactory scriptHostFactory(FinderBackend backend, finder::Sleeper sleeper) {
    if (backend == FinderBackend::standIn) return {};
    if (backend == FinderBackend::nemo) {
        return [sleeper]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<nemo::NemoScriptHost>(sleeper));
        };
    }
    if (backend == FinderBackend::dolphin) {
        return [sleeper]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<dolphin::DolphinScriptHost>(sleeper));
        };
    }
    if (backend == FinderBackend::caja) {
        return [sleeper]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
            return std::unique_ptr<finder::ScriptHost>(std::make_unique<caja::CajaScriptHost>(sleeper));
        };
    }
    return [sleeper]() -> Expected<std::unique_ptr<finder::ScriptHost>> {
        return std::unique_ptr<finder::ScriptHost>(std::make_unique<xfce::XfceScriptHost>(sleeper));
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

void useFinderBackend(FinderRequest request, Platform& platform, LinuxScriptTaskService::Options scriptOptions) {
    const FinderChoice choice = chooseBackend(request);
    platform.log->log(choice.logLine);
    if (choice.backend == FinderBackend::standIn) return;
    scriptOptions.openHost = scriptHostFactory(choice.backend, scriptOptions.sleeper);
    platform.scriptTasks = std::make_shared<LinuxScriptTaskService>(std::move(scriptOptions));
    // One display connection answers every question about the front window.
    auto windows = std::make_shared<session::X11WindowSystem>();
    auto lock = std::make_shared<std::mutex>();
    const std::string fileManagerClass = choice.backend == FinderBackend::caja      ? caja::kCajaClass
                                         : choice.backend == FinderBackend::nemo    ? nemo::kNemoClass
                                         : choice.backend == FinderBackend::dolphin ? dolphin::kDolphinClass
                                                                                    : "Thunar";
    platform.workspace = std::make_shared<LinuxWorkspace>([windows, lock, fileManagerClass]() {
        std::lock_guard guard(*lock);
        return xfce::frontmostApplication(*windows, fileManagerClass);
    });
}

}  // namespace quorvel::desktops
