// quorvel's program proper, which the quorvel command starts for a run: composes
// the Linux services and a front end into a platform and hands it to the
// controller. Given --finder, it also answers what the command answers itself.

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/Program.h"
#include "console/TerminalFrontEnd.h"
#include "control/ControlBus.h"
#include "control/TerminationSignals.h"
#include "desktop/DesktopFrontEnd.h"
#include "desktops/FinderBackends.h"
#include "desktops/FinderPickup.h"
#include "linux/FileLog.h"
#include "linux/LinuxBookmarks.h"
#include "linux/LinuxFileSystem.h"
#include "linux/LinuxScriptTaskService.h"
#include "linux/LinuxSystemServices.h"
#include "linux/LinuxWorkspace.h"
#include "linux/PlistDefaultsStore.h"
#include "linux/QtMainQueue.h"
#include "linux/Resources.h"
#include "linux/StringsLocalizer.h"
#include "linux/XdgAutostartLoginItem.h"
#include "main/CommandDelivery.h"
#include "main/CommandLine.h"
#include "main/ControlActions.h"
#include "main/FrontEndSelection.h"
#include "settings/Settings.h"

namespace {

using namespace quorvel;

int fail(const std::string& line) {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    return 1;
}

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

bool isExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// The quorvel command beside this program, which started it: what a login
// item should run.
std::string quorvelCommand() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const std::string self = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string("quorvel");
    const std::string command = self.substr(0, self.find_last_of('/') + 1) + "quorvel";
    return isExecutable(command) ? command : self;
}

// Runs Quorvel with the chosen front end until it quits.
int runProgram(int argc, char** argv, const CommandLine& line, desktops::FinderRequest finder) {
    FrontEndSelection selection = openFrontEndApplication(argc, argv, line.frontEnd);
    if (!selection.failure.empty()) return fail(selection.failure);

    // One Quorvel per session: the bus name says whether one runs already.
    ControlBusService control;
    std::string busDetail;
    ControlBusService::Claim claim = control.claim(busDetail);
    // Taken: Quorvel runs already only if the holder answers as Quorvel.
    for (int attempt = 0; claim == ControlBusService::Claim::takenByAnother; ++attempt) {
        qInstallMessageHandler(dropMessage);
        std::string owner;
        const ControlOwner found = findControlOwner(owner);
        if (found == ControlOwner::quorvel) {
            std::fputs("quorvel: Quorvel is already running; opening its menu\n", stderr);
            std::string detail;
            sendControlRequest({ControlCommand::showMenu, 0}, detail);
            return 0;
        }
        if (found == ControlOwner::anotherProgram) return fail("cannot start: " + owner);
        // The holder went away meanwhile: the name may be ours now.
        if (attempt > 0) return fail(std::string("cannot start: the bus name ") + kControlBusName + " stays taken");
        qInstallMessageHandler(nullptr);
        claim = control.claim(busDetail);
    }

    auto log = std::make_shared<FileLog>(FileLog::defaultPath(), line.verbose);
    log->log(selection.reason);
    if (claim == ControlBusService::Claim::noBus) {
        log->log("No session bus (" + busDetail + "): quorvel's commands cannot reach this instance");
    } else if (!busDetail.empty()) {
        log->log(busDetail);
    }
    auto mainQueue = std::make_shared<QtMainQueue>();
    const std::string resources = resourceDirectory();

    Platform platform;
    platform.mainQueue = mainQueue;
    platform.log = log;
    platform.defaults = std::make_shared<PlistDefaultsStore>(PlistDefaultsStore::defaultPath(), log);
    platform.files = std::make_shared<LinuxFileSystem>();
    platform.bookmarks = std::make_shared<LinuxBookmarks>();
    LinuxScriptTaskService::Options scriptOptions = LinuxScriptTaskService::defaultOptions();
    scriptOptions.report = [log](const std::string& text) { log->log(text); };
    platform.scriptTasks = std::make_shared<LinuxScriptTaskService>(scriptOptions);
    platform.workspace = std::make_shared<LinuxWorkspace>();
    platform.loginItem = std::make_shared<XdgAutostartLoginItem>(
        XdgAutostartLoginItem::programToStart(quorvelCommand(), QUORVEL_INSTALLED_PROGRAM), "com.quorvel.app");
    platform.system = std::make_shared<LinuxSystemServices>(resources);
    // A real file manager's name replaces Finder's in what the user reads.
    const std::string language = StringsLocalizer::languageFromEnvironment();
    desktops::FinderInUse finderInUse = desktops::useFinderBackend(
        finder, platform, scriptOptions, [resources, language, log](const std::optional<std::string>& fileManager) {
            return std::make_shared<StringsLocalizer>(resources, language, *log, fileManager);
        });

    std::unique_ptr<DesktopFrontEnd> desktopFrontEnd;
    std::unique_ptr<TerminalFrontEnd> terminalFrontEnd;
    if (selection.desktop) {
        desktopFrontEnd = std::make_unique<DesktopFrontEnd>(resources);
        desktopFrontEnd->fill(platform);
    } else {
        terminalFrontEnd = std::make_unique<TerminalFrontEnd>(mainQueue);
        terminalFrontEnd->fill(platform);
    }

    // Commands from the bus and the termination signals take the menu's own
    // paths through the controller, once it exists.
    control.setHandler([](const ControlRequest& request) { return controlRefusal(Settings::shared(), request); },
                       [](const ControlRequest& request) {
                           if (const auto controller = programController()) performControlRequest(*controller, request);
                       });
    const std::shared_ptr<Application> application = platform.application;
    TerminationSignals terminationSignals([application] {
        if (const auto controller = programController()) {
            controller->quitApp();
        } else {
            application->terminate();
        }
    });

    const int status = runQuorvel(std::move(platform));
    // No file manager is picked up once the main queue stops.
    finderInUse.pickup.reset();
    // The controller keeps the services until exit; their Qt objects go now,
    // while the application object still exists.
    if (desktopFrontEnd) desktopFrontEnd->shutdown();
    mainQueue->shutdown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Seen in process lists under the command's name, which is what started it.
    ::prctl(PR_SET_NAME, "quorvel", 0, 0, 0);
    const auto finderOption = desktops::takeFinderOption(argc, argv);
    if (!finderOption.error.empty()) {
        std::fprintf(stderr, "quorvel: %s\n", finderOption.error.c_str());
        return 2;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = parseCommandLine(arguments);
    if (auto answered = answerWithoutRunning(line, QUORVEL_VERSION)) return *answered;
    return runProgram(argc, argv, line, finderOption.request);
}
