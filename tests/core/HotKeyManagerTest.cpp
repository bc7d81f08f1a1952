/*
 * Drives HotKeyManager against fakes of the hot-key service, defaults, log and main queue.
 * Registering reads the shortcut from the settings, installs the event handler and then registers
 * the hot key; unregistering releases the two in reverse. A simulated press goes through the
 * handler, which only queues a block, so tests drain the queue before they expect the callback to
 * have run. The service's call list and the log show how far each step got.
 */
#include <gtest/gtest.h>

#include "hotkey/HotKeyManager.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

const std::string kUnregistered = "HotKeyManager: Global hotkey unregistered";

class HotKeyManagerTest : public ::testing::Test {
protected:
    test::FakePlatform fake;
    Settings settings{fake.platform()};
    // Declared after fake and settings because it is built from both. Members are destroyed in
    // reverse order, so the manager goes while they still exist.
    HotKeyManager manager{fake.platform(), settings};
    int presses = 0;

    HotKeyManagerTest() {
        manager.callback = [this] { ++presses; };
    }

    test::FakeHotKeyService& service() { return *fake.hotKeys; }
};

// A stored 0 counts as unset, so the first two rows both give key 5 with 0x900, which is option
// 0x800 plus command 0x100. In the last row the service receives the whole mask 0x1400, although
// the text shows only the control sign and "?" for a key without a name.
TEST_F(HotKeyManagerTest, RegistersTheStoredShortcutOrTheDefault) {
    const struct {
        std::optional<DefaultsValue> code;
        std::optional<DefaultsValue> modifiers;
        std::uint32_t keyCode;
        std::uint32_t mask;
        std::string text;
    } cases[] = {
        {std::nullopt, std::nullopt, 5, 0x900, "\u2325\u2318G"},
        {DefaultsValue(0), DefaultsValue(0), 5, 0x900, "\u2325\u2318G"},
        {DefaultsValue(40), DefaultsValue(0x300), 40, 0x300, "\u21E7\u2318K"},
        {DefaultsValue(96), DefaultsValue(0x1000 | 0x400), 96, 0x1400, "\u2303?"},  // passed on unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fake.defaults->setObject(c.code, "customHotKeyCode");
        fake.defaults->setObject(c.modifiers, "customHotKeyModifiers");
        fake.log->clear();
        manager.registerHotKey();

        ASSERT_EQ(service().handlers.size(), 1u);
        const auto& [handlerRef, handler] = *service().handlers.begin();
        EXPECT_EQ(handler.target, test::FakeHotKeyService::kApplicationTarget);
        ASSERT_EQ(handler.eventTypes.size(), 1u);
        EXPECT_EQ(handler.eventTypes[0].eventClass, 0x6B657962u);  // 'keyb'
        EXPECT_EQ(handler.eventTypes[0].eventKind, 5u);
        // The handler is a static function, so the user data is what leads it back to its manager.
        EXPECT_EQ(handler.userData, &manager);

        ASSERT_EQ(service().hotKeys.size(), 1u);
        const auto& [hotKeyRef, hotKey] = *service().hotKeys.begin();
        EXPECT_EQ(hotKey.keyCode, c.keyCode);
        EXPECT_EQ(hotKey.modifiers, c.mask);
        EXPECT_EQ(hotKey.id.signature, 0x51564C30u);  // 'QVL0', big-endian
        EXPECT_EQ(hotKey.id.id, 1u);
        EXPECT_EQ(hotKey.target, test::FakeHotKeyService::kApplicationTarget);
        EXPECT_EQ(hotKey.options, 0u);

        EXPECT_EQ(manager.eventHandler(), handlerRef);
        EXPECT_EQ(manager.hotKeyRef(), hotKeyRef);
        EXPECT_EQ(fake.log->lines(),
                  std::vector<std::string>{"HotKeyManager: Global hotkey " + c.text + " registered successfully"});
        // Each row starts with nothing registered. The line this logs is wiped by the clear at the
        // top of the next row.
        manager.unregisterHotKey();
    }
}

TEST_F(HotKeyManagerTest, APressRunsTheCallbackOnceAfterTheHandlerReturned) {
    manager.registerHotKey();
    EXPECT_EQ(service().press(5, 0x900), noErr);
    EXPECT_EQ(presses, 0);  // deferred to the main queue
    EXPECT_EQ(fake.mainQueue->pendingBlocks(), 1u);
    fake.mainQueue->drain();
    EXPECT_EQ(presses, 1);
    fake.mainQueue->drain();
    EXPECT_EQ(presses, 1);

    // The fake answers nullopt, not a status, when no registered hot key matches both key and
    // mask; 0x800 lacks the command bit of 0x900.
    EXPECT_EQ(service().press(5, 0x800), std::nullopt);  // not the registered combination
    // Clearing the callback does not unregister the hot key: the press still counts as handled,
    // and the queued block has to cope with the empty callback.
    manager.callback = nullptr;
    EXPECT_EQ(service().press(5, 0x900), noErr);
    fake.mainQueue->drain();  // no callback: the block does nothing
    EXPECT_EQ(presses, 1);
}

// Without user data there is no manager to notify. Returning eventNotHandledErr lets the event go
// on to other handlers, and nothing is queued.
TEST_F(HotKeyManagerTest, TheHandlerWithoutUserDataLeavesTheEventUnhandled) {
    EXPECT_EQ(HotKeyManager::hotKeyEventHandler(nullptr, nullptr, nullptr), eventNotHandledErr);
    EXPECT_EQ(fake.mainQueue->pendingBlocks(), 0u);
}

// The handler is installed first, so a failure there ends registering: the call list holds no
// attempt at the hot key, and both references stay empty.
TEST_F(HotKeyManagerTest, AFailedInstallRegistersNothing) {
    service().installStatus = -108;
    manager.registerHotKey();
    EXPECT_EQ(fake.log->lines(), std::vector<std::string>{"HotKeyManager: Failed to install event handler: -108"});
    EXPECT_EQ(service().calls, std::vector<std::string>{"install failed -108"});
    EXPECT_EQ(manager.eventHandler(), std::nullopt);
    EXPECT_EQ(manager.hotKeyRef(), std::nullopt);
}

// The handler from the first step is not rolled back when the second fails. The manager keeps its
// reference, and unregisterHotKey removes it even though there is no hot key to release.
TEST_F(HotKeyManagerTest, AFailedRegistrationKeepsTheHandlerUntilUnregister) {
    service().registerStatus = -9878;
    manager.registerHotKey();
    EXPECT_EQ(fake.log->lines(), std::vector<std::string>{"HotKeyManager: Failed to register hotkey: -9878"});
    EXPECT_TRUE(manager.eventHandler());
    EXPECT_EQ(manager.hotKeyRef(), std::nullopt);
    EXPECT_EQ(service().press(5, 0x900), std::nullopt);

    manager.unregisterHotKey();
    EXPECT_TRUE(service().handlers.empty());
    EXPECT_EQ(service().calls.back(), "remove 1");
    EXPECT_EQ(fake.log->lines().back(), kUnregistered);
}

TEST_F(HotKeyManagerTest, UnregisteringTwiceReleasesOnceAndLogsBothTimes) {
    manager.registerHotKey();
    manager.unregisterHotKey();
    manager.unregisterHotKey();
    // 2304 is 0x900 in decimal. Handler and hot key draw their references from one count, hence 1
    // and 2. The second unregister adds no call because both references are already empty.
    EXPECT_EQ(service().calls, (std::vector<std::string>{"install 1", "register 5 2304 -> 2", "unregister 2", "remove 1"}));
    EXPECT_EQ(fake.log->count(kUnregistered), 2u);
    EXPECT_EQ(manager.eventHandler(), std::nullopt);
    EXPECT_EQ(manager.hotKeyRef(), std::nullopt);
    EXPECT_EQ(service().press(5, 0x900), std::nullopt);
}

TEST_F(HotKeyManagerTest, AfterANewShortcutOnlyTheNewCombinationPresses) {
    manager.registerHotKey();
    settings.setCustomHotKeyCode(40);
    settings.setCustomHotKeyModifiers(0x300);
    fake.log->clear();
    manager.unregisterHotKey();
    manager.registerHotKey();
    EXPECT_EQ(fake.log->lines(),
              (std::vector<std::string>{kUnregistered, "HotKeyManager: Global hotkey \u21E7\u2318K registered successfully"}));
    EXPECT_EQ(service().press(5, 0x900), std::nullopt);
    EXPECT_EQ(service().press(40, 0x300), noErr);
    fake.mainQueue->drain();
    EXPECT_EQ(presses, 1);
}

// registerHotKey releases what an earlier call left behind, so callers need not unregister first.
// Only an explicit unregisterHotKey logs the release.
TEST_F(HotKeyManagerTest, RegisteringAgainReplacesTheEarlierHandlerAndHotKey) {
    // Two handlers would run the callback twice per press.
    manager.registerHotKey();
    manager.registerHotKey();
    EXPECT_EQ(service().handlers.size(), 1u);
    EXPECT_EQ(service().hotKeys.size(), 1u);
    EXPECT_EQ(service().press(5, 0x900), noErr);
    fake.mainQueue->drain();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(fake.log->count(kUnregistered), 0u);  // quietly
}

// The order matters: the press queues its block, the end of the scope destroys the manager, and
// only then does the queue run. The block must detect that its manager is gone instead of using
// the dead object.
TEST_F(HotKeyManagerTest, APressStillQueuedWhenTheManagerGoesDoesNothing) {
    int otherPresses = 0;
    {
        // The fixture's own manager never registers here, so the empty maps after the scope are
        // the work of this one's destructor.
        HotKeyManager shortLived{fake.platform(), settings};
        shortLived.callback = [&] { ++otherPresses; };
        shortLived.registerHotKey();
        EXPECT_EQ(service().press(5, 0x900), noErr);
    }
    EXPECT_TRUE(service().handlers.empty());
    EXPECT_TRUE(service().hotKeys.empty());
    fake.mainQueue->drain();
    EXPECT_EQ(otherPresses, 0);
}

}  // namespace
}  // namespace quorvel
