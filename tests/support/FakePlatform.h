#pragma once

#include <memory>

#include "platform/MemoryDefaultsStore.h"
#include "platform/Platform.h"
#include "platform/TableLocalizer.h"
#include "support/FakeBookmarks.h"
#include "support/FakeHotKeyService.h"
#include "support/FakeLoginItem.h"
#include "support/FakeMainQueue.h"
#include "support/FakeSystemServices.h"
#include "support/FakeWindowHost.h"
#include "support/RecordingLog.h"

namespace quorvel::test {

// One test's whole world: fresh fakes for every platform service.
struct FakePlatform {
    std::shared_ptr<FakeMainQueue> mainQueue = std::make_shared<FakeMainQueue>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::shared_ptr<TableLocalizer> localizer = englishLocalizer();
    std::shared_ptr<MemoryDefaultsStore> defaults = std::make_shared<MemoryDefaultsStore>();
    std::shared_ptr<FakeBookmarks> bookmarks = std::make_shared<FakeBookmarks>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeHotKeyService> hotKeys = std::make_shared<FakeHotKeyService>();
    std::shared_ptr<FakeWindowHost> windows = std::make_shared<FakeWindowHost>();
    std::shared_ptr<FakeSystemServices> system = std::make_shared<FakeSystemServices>();

    Platform platform() const;

    // The project's English table, so tests read the texts a user sees.
    static std::shared_ptr<TableLocalizer> englishLocalizer();
};

}  // namespace quorvel::test
