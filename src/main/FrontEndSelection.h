#pragma once

#include <QCoreApplication>

#include <memory>
#include <string>

#include "main/CommandLine.h"

namespace quorvel {

// What is known about the session when the front end is chosen.
struct SessionFacts {
    bool graphicalSession = false;  // DISPLAY or WAYLAND_DISPLAY set
    bool platformForced = false;    // QT_QPA_PLATFORM set by the user
    bool displayOpened = false;     // the toolkit reached the display
    bool trayAvailable = false;
    bool startedFromTerminal = false;  // standard input is a terminal
    std::string display;               // for messages
};

// The front end to use, the log line that says why, or why there is none
// (`failure` set: the program says it in one line and ends with status 1).
struct FrontEndDecision {
    bool desktop = false;
    std::string reason;
    std::string failure;
};

// A program started by a graphical session (autostart, a launcher) never
// falls back to a terminal that is not there: it waits for a tray instead.
FrontEndDecision decideFrontEnd(FrontEndChoice choice, const SessionFacts& facts);

// The toolkit platforms to try, in order: only the displays the session
// names (a Wayland client library asked for a display that is not there
// prints its own complaint), then offscreen, which always opens.
std::string qtPlatformsToTry(const std::string& x11Display, const std::string& waylandDisplay);

// The decision together with the application object it needs.
struct FrontEndSelection : FrontEndDecision {
    std::unique_ptr<QCoreApplication> application;
};

// Creates the application object (a widget application wherever the desktop
// front end may be used) and decides. `argc` must outlive the application.
FrontEndSelection openFrontEndApplication(int& argc, char** argv, FrontEndChoice choice);

}  // namespace quorvel
