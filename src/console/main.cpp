// quorvel: the program. Composes the Linux services and a front end into a
// platform and hands it to the controller.

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Program.h"
#include "console/TerminalFrontEnd.h"
#include "desktop/DesktopFrontEnd.h"
#include "desktops/FinderBackends.h"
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

namespace {

// Printed unchanged by -h and --help. Of the options listed here, --finder is the one the loop in
// main does not know.
constexpr const char* kHelp = R"(Usage: quorvel [--desktop | --terminal] [--verbose] [--finder NAME]

Quorvel keeps the icons of Finder's icon views in order. On Linux its scripts
drive the Finder stand-in, which quorvel-finder lets you play the user of.

  --desktop    use the desktop front end: a tray icon whose menu is the status
               menu, dialogs as windows, notifications through the desktop's
               notification server, and the global hot key as an X11 key grab
  --terminal   use the terminal front end: the status item is a line of text,
               Enter opens its menu, numbers choose items, questions and
               notifications appear in the terminal
               Without either, quorvel uses the desktop front end when a
               graphical session (DISPLAY or WAYLAND_DISPLAY) offers a tray,
               and the terminal front end otherwise.
  --verbose    also write every log line to the standard error
  --finder auto|stand-in|xfce
               what the scripts arrange: Xfce's Thunar and desktop, or the
               stand-in; auto (the default) picks Xfce when it is running
  -h, --help   show this help

The log is $XDG_STATE_HOME/quorvel/quorvel.log, the preferences
$XDG_CONFIG_HOME/quorvel/com.quorvel.app.plist.
)";

// automatic stays in force when neither option is given; main then settles it from the session and
// the tray.
enum class FrontEndChoice { automatic, desktop, terminal };

// Looks only at the environment and opens no display. A variable that is set but empty counts as
// absent: DISPLAY="" with no WAYLAND_DISPLAY gives false.
bool graphicalSession() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the loop below, which turns down whatever it does not recognise and would
    // end on --finder with status 2.
    const auto finderOption = quorvel::desktops::takeFinderOption(argc, argv);
    if (!finderOption.error.empty()) {
        std::fprintf(stderr, "quorvel: %s\n", finderOption.error.c_str());
        return 2;
    }
    // The last of --desktop and --terminal wins: "--desktop --terminal" ends as terminal.
    FrontEndChoice choice = FrontEndChoice::automatic;
    bool verbose = false;
    // Parsed before any application object exists, so --help works without a display. It also
    // means Qt's own options, such as -platform, are refused as unknown.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (argument == "--verbose") {
            verbose = true;
        } else if (argument == "--desktop") {
            choice = FrontEndChoice::desktop;
        } else if (argument == "--terminal") {
            choice = FrontEndChoice::terminal;
        } else {
            std::fprintf(stderr, "quorvel: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    // False for automatic as well, until the tray query below decides.
    bool desktop = choice == FrontEndChoice::desktop;
    std::unique_ptr<QCoreApplication> app;
    if (choice == FrontEndChoice::automatic && graphicalSession()) {
        // A display that cannot be opened must not end the program: fall back
        // to the offscreen platform, which has no tray, hence the terminal.
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen", 1);
        // The application object has to exist before the tray can be asked for. With DISPLAY=:0
        // but no tray, this QApplication stays and the terminal front end runs on top of it.
        app = std::make_unique<QApplication>(argc, argv);
        desktop = quorvel::DesktopFrontEnd::trayAvailable();
    } else if (desktop) {
        // An explicit --desktop sets no offscreen fallback: if no display can be opened, Qt ends
        // the program here. A missing tray only brings a warning.
        app = std::make_unique<QApplication>(argc, argv);
        if (!quorvel::DesktopFrontEnd::trayAvailable()) {
            std::fputs("quorvel: no system tray is available; the icon appears once one starts\n", stderr);
        }
    } else {
        // Reached with --terminal, or with automatic outside a graphical session. QCoreApplication
        // needs no display.
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    using namespace quorvel;
    // Made first because the localizer, the defaults store and the script reports below all use
    // it.
    auto log = std::make_shared<FileLog>(FileLog::defaultPath(), verbose);
    auto mainQueue = std::make_shared<QtMainQueue>();
    const std::string resources = resourceDirectory();

    Platform platform;
    platform.mainQueue = mainQueue;
    platform.log = log;
    platform.localizer =
        std::make_shared<StringsLocalizer>(resources, StringsLocalizer::languageFromEnvironment(), *log);
    platform.defaults = std::make_shared<PlistDefaultsStore>(PlistDefaultsStore::defaultPath(), log);
    platform.files = std::make_shared<LinuxFileSystem>();
    platform.bookmarks = std::make_shared<LinuxBookmarks>();
    LinuxScriptTaskService::Options scriptOptions = LinuxScriptTaskService::defaultOptions();
    // Captures the shared pointer by value, so the log lives as long as any copy of these options.
    scriptOptions.report = [log](const std::string& line) { log->log(line); };
    platform.scriptTasks = std::make_shared<LinuxScriptTaskService>(scriptOptions);
    platform.workspace = std::make_shared<LinuxWorkspace>();
    // Runs once the script and workspace services are set, and gets the same options, so log
    // reporting is included.
    desktops::useFinderBackend(finderOption.request, platform, scriptOptions);
    platform.loginItem = std::make_shared<XdgAutostartLoginItem>();
    platform.system = std::make_shared<LinuxSystemServices>(resources);

    // Exactly one of these two gets filled. They are declared at this level to outlive runQuorvel,
    // and after app so that they are destroyed before it.
    std::unique_ptr<DesktopFrontEnd> desktopFrontEnd;
    std::unique_ptr<TerminalFrontEnd> terminalFrontEnd;
    if (desktop) {
        desktopFrontEnd = std::make_unique<DesktopFrontEnd>(resources);
        desktopFrontEnd->fill(platform);
    } else {
        terminalFrontEnd = std::make_unique<TerminalFrontEnd>(mainQueue);
        terminalFrontEnd->fill(platform);
    }

    // The platform is moved away here, so the front end has to fill it earlier. mainQueue remains
    // usable below because main holds its own reference.
    const int status = runQuorvel(std::move(platform));
    // The controller keeps the services until exit; their Qt objects go now,
    // while the application object still exists.
    if (desktopFrontEnd) desktopFrontEnd->shutdown();
    mainQueue->shutdown();
    return status;
}
