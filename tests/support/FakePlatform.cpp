/*
 * Hands the fakes over as the program's Platform and builds the English localizer from the
 * project's strings table.
 */
#include "support/FakePlatform.h"

#include "support/TestResources.h"

namespace quorvel::test {

Platform FakePlatform::platform() const {
    Platform p;
    p.mainQueue = mainQueue;
    p.log = log;
    p.localizer = localizer;
    p.defaults = defaults;
    p.bookmarks = bookmarks;
    p.loginItem = loginItem;
    p.application = application;
    p.statusBar = statusBar;
    p.dialogs = dialogs;
    p.notifications = notifications;
    p.workspace = workspace;
    p.files = files;
    p.scriptTasks = scriptTasks;
    p.hotKeys = hotKeys;
    p.windows = windows;
    p.system = system;
    return p;
}

std::shared_ptr<TableLocalizer> FakePlatform::englishLocalizer() {
    // Loaded on the first call and kept for the whole process; each call still builds its own
    // localizer from it.
    static const auto entries = loadStringsTable("en").entries;
    return std::make_shared<TableLocalizer>(entries);
}

}  // namespace quorvel::test
