/*
 * Brackets the Qt event loop with the delegate's launch and shutdown calls.
 */
#include "console/ConsoleApplication.h"

#include <QCoreApplication>

namespace quorvel {

void ConsoleApplication::terminate() {
    if (terminating_) return;
    // Set first, so a nested call returns at once.
    terminating_ = true;
    if (const auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
    QCoreApplication::exit(0);
}

int ConsoleApplication::run() {
    if (const auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
    // QCoreApplication::exit() has no effect before exec(), so a terminate() during launch must
    // end the run here.
    if (terminating_) return 0;
    if (onLaunched) onLaunched();
    return QCoreApplication::exec();
}

}  // namespace quorvel
