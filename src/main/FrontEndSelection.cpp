/*
 * Finds out what the session offers, chooses between the desktop and the terminal front end, and
 * creates the Qt application object the choice needs. Whether a display opens and a tray exists is
 * known only once a QApplication has been constructed, so that object comes before the decision,
 * not after it. The decision itself is a function of the choice and the gathered facts alone. A
 * terminal decision may therefore come with a widget application, and a failure may come with one
 * too.
 */
#include "main/FrontEndSelection.h"

#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdlib>

#include "desktop/DesktopFrontEnd.h"

namespace quorvel {
namespace {

// Unset and empty variables give the same result; the null check is needed because a std::string
// must not be built from a null pointer.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

FrontEndDecision decideFrontEnd(FrontEndChoice choice, const SessionFacts& facts) {
    // A forced platform counts as able to show windows without a test, because displayOpened is
    // only filled in when the platform was not forced.
    const bool canShowWindows = facts.platformForced || facts.displayOpened;
    const std::string unreachable = facts.graphicalSession
                                        ? "the display " + facts.display + " cannot be opened"
                                        : "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    switch (choice) {
        case FrontEndChoice::terminal: return {false, "The terminal front end, as asked (--terminal)", ""};
        case FrontEndChoice::desktop:
            if (!canShowWindows) return {false, "", "cannot start the desktop front end: " + unreachable};
            if (!facts.trayAvailable) {
                return {true, "The desktop front end, as asked (--desktop); there is no tray yet, the icon appears once one starts", ""};
            }
            return {true, "The desktop front end, as asked (--desktop)", ""};
        case FrontEndChoice::automatic: break;
    }
    if (!facts.graphicalSession && !facts.platformForced) {
        return {false, "The terminal front end: there is no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)", ""};
    }
    if (canShowWindows && facts.trayAvailable) return {true, "The desktop front end: the session has a tray", ""};
    // Comes before the failure below, so a display that cannot be opened still leads to the
    // terminal front end when there is a terminal to use.
    if (facts.startedFromTerminal) {
        return {false,
                canShowWindows ? "The terminal front end: the graphical session has no tray, and quorvel was started from a terminal"
                               : "The terminal front end: " + unreachable + ", and quorvel was started from a terminal",
                ""};
    }
    if (!canShowWindows) return {false, "", unreachable + ", and there is no terminal to use instead"};
    return {true,
            "The desktop front end, waiting for a tray: the session has none yet, and quorvel was not started from a "
            "terminal; the icon appears once a tray starts",
            ""};
}

// With x11Display ":0" and an empty waylandDisplay this gives "xcb;offscreen"; with both set, xcb
// is tried before wayland.
std::string qtPlatformsToTry(const std::string& x11Display, const std::string& waylandDisplay) {
    std::string platforms;
    if (!x11Display.empty()) platforms += "xcb;";
    if (!waylandDisplay.empty()) platforms += "wayland;";
    return platforms + "offscreen";
}

FrontEndSelection openFrontEndApplication(int& argc, char** argv, FrontEndChoice choice) {
    SessionFacts facts;
    // DISPLAY wins when both are set, so messages about an unreachable display name that one.
    facts.display = environment("DISPLAY").empty() ? environment("WAYLAND_DISPLAY") : environment("DISPLAY");
    facts.graphicalSession = !facts.display.empty();
    facts.platformForced = !environment("QT_QPA_PLATFORM").empty();
    facts.startedFromTerminal = ::isatty(STDIN_FILENO) == 1;

    FrontEndSelection selection;
    const bool mayUseDesktop = choice == FrontEndChoice::desktop ||
                               (choice == FrontEndChoice::automatic && (facts.graphicalSession || facts.platformForced));
    // With --desktop but neither a display nor a forced platform no widget application is tried;
    // displayOpened stays false and decideFrontEnd reports the failure.
    if (mayUseDesktop && (facts.graphicalSession || facts.platformForced)) {
        // A display that cannot be opened must not abort the program: the
        // offscreen platform stands last in line, and its use tells us so.
        // The toolkit's own complaints about the display are kept quiet; the
        // program says it in one line of its own.
        QtMessageHandler previous = nullptr;
        if (!facts.platformForced) {
            ::setenv("QT_QPA_PLATFORM", qtPlatformsToTry(environment("DISPLAY"), environment("WAYLAND_DISPLAY")).c_str(), 1);
            previous = qInstallMessageHandler(dropMessage);
        }
        selection.application = std::make_unique<QApplication>(argc, argv);
        if (!facts.platformForced) {
            // The message handler and the environment are put back straight after construction:
            // later Qt messages show again, and processes started from here do not inherit the
            // platform list.
            qInstallMessageHandler(previous);
            ::unsetenv("QT_QPA_PLATFORM");
            facts.displayOpened = QGuiApplication::platformName() != QStringLiteral("offscreen");
        }
        facts.trayAvailable = DesktopFrontEnd::trayAvailable();
    }
    // Assigns only the decision part of the selection, so an application created above is kept.
    static_cast<FrontEndDecision&>(selection) = decideFrontEnd(choice, facts);
    // A terminal run without a widget application still needs an application object, and Qt allows
    // one per process, hence the check. After a failure none is added.
    if (!selection.application && selection.failure.empty()) {
        selection.application = std::make_unique<QCoreApplication>(argc, argv);
    }
    return selection;
}

}  // namespace quorvel
