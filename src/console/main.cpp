// quorvel: the program. Composes the Linux services and a front end into a
// platform and hands it to the controller.

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/Program.h"
#include "console/TerminalFrontEnd.h"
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

constexpr const char* kHelp = R"(Usage: quorvel [--terminal] [--verbose]

Quorvel keeps the icons of Finder's icon views in order. On Linux its scripts
drive the Finder stand-in, which quorvel-finder lets you play the user of.

  --terminal   use the terminal front end: the status item is a line of text,
               Enter opens its menu, numbers choose items, questions and
               notifications appear in the terminal. This is the only front
               end so far; the desktop (tray) front end is not built yet.
  --verbose    also write every log line to the standard error
  -h, --help   show this help

The log is $XDG_STATE_HOME/quorvel/quorvel.log, the preferences
$XDG_CONFIG_HOME/quorvel/com.quorvel.app.plist.
)";

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (argument == "--verbose") {
            verbose = true;
        } else if (argument != "--terminal") {
            std::fprintf(stderr, "quorvel: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    QCoreApplication app(argc, argv);
    using namespace quorvel;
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
    scriptOptions.report = [log](const std::string& line) { log->log(line); };
    platform.scriptTasks = std::make_shared<LinuxScriptTaskService>(scriptOptions);
    platform.workspace = std::make_shared<LinuxWorkspace>();
    platform.loginItem = std::make_shared<XdgAutostartLoginItem>();
    platform.system = std::make_shared<LinuxSystemServices>(resources);

    TerminalFrontEnd frontEnd(mainQueue);
    frontEnd.fill(platform);

    const int status = runQuorvel(std::move(platform));
    mainQueue->shutdown();
    return status;
}
