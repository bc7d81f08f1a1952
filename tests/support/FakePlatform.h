/*
 * Gathers one set of fakes for a test and offers them to the code under test as a Platform. The
 * test keeps this object, sets up the fakes through its members, passes on the result of
 * platform(), and then reads from the same members what the code did. Each new FakePlatform starts
 * with fresh fakes, so nothing recorded in them carries over from one test to the next.
 */
#pragma once

#include <memory>

#include "platform/MemoryDefaultsStore.h"
#include "platform/Platform.h"
#include "platform/TableLocalizer.h"
#include "support/FakeApplication.h"
#include "support/FakeBookmarks.h"
#include "support/FakeDialogs.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakeStatusBar.h"
#include "support/FakeWorkspace.h"
#include "support/FakeHotKeyService.h"
#include "support/FakeLoginItem.h"
#include "support/FakeFileSystem.h"
#include "support/FakeMainQueue.h"
#include "support/FakeScriptTasks.h"
#include "support/FakeSystemServices.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingLog.h"

namespace quorvel::test {

// One test's whole world: fresh fakes for every platform service.
struct FakePlatform {
    // Held by its concrete type, like the members below, so a test can reach controls such as
    // advance that the MainQueue interface need not have. Copying a FakePlatform copies only the
    // pointers, and both copies then share the same fakes.
    std::shared_ptr<FakeMainQueue> mainQueue = std::make_shared<FakeMainQueue>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::shared_ptr<TableLocalizer> localizer = englishLocalizer();
    std::shared_ptr<MemoryDefaultsStore> defaults = std::make_shared<MemoryDefaultsStore>();
    std::shared_ptr<FakeBookmarks> bookmarks = std::make_shared<FakeBookmarks>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeStatusBar> statusBar = std::make_shared<FakeStatusBar>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeNotificationCenter> notifications = std::make_shared<FakeNotificationCenter>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeFileSystem> files = std::make_shared<FakeFileSystem>();
    // Reads the files above, so it comes after them.
    std::shared_ptr<FakeScriptTasks> scriptTasks = std::make_shared<FakeScriptTasks>(files);
    std::shared_ptr<FakeHotKeyService> hotKeys = std::make_shared<FakeHotKeyService>();
    std::shared_ptr<FakeWindowHost> windows = std::make_shared<FakeWindowHost>();
    std::shared_ptr<FakeSystemServices> system = std::make_shared<FakeSystemServices>();

    // Can be called more than once: every Platform it returns refers to these same fakes.
    Platform platform() const;

    // The project's English table, so tests read the texts a user sees.
    static std::shared_ptr<TableLocalizer> englishLocalizer();
};

}  // namespace quorvel::test
