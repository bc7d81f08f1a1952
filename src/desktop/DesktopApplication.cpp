/*
 * Brackets Qt's event loop with the delegate's launch and terminate calls; the delegate is held
 * weakly, so one that is gone is skipped.
 */
#include "desktop/DesktopApplication.h"

#include <QApplication>
#include <QWidget>

namespace quorvel {

DesktopApplication::DesktopApplication() { QApplication::setQuitOnLastWindowClosed(false); }

void DesktopApplication::activateIgnoringOtherApps(bool) {
    // The nearest thing: raise whichever of our windows is showing.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            widget->raise();
            widget->activateWindow();
        }
    }
}

void DesktopApplication::terminate() {
    if (terminating_) return;
    terminating_ = true;
    if (const auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
    QCoreApplication::exit(0);
}

int DesktopApplication::run() {
    if (const auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
    // The delegate may call terminate() while launching. An exit() before exec() does nothing, so
    // without this check the loop would start and keep running.
    if (terminating_) return 0;
    return QApplication::exec();
}

}  // namespace quorvel
