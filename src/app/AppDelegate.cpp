// Launch, the status item, the menu and termination.
#include "app/AppDelegate.h"

#include "engine/AlignmentEngine.h"
#include "hotkey/HotKeyManager.h"
#include "hotkey/HotKeyRecorderWindow.h"
#include "install/ScriptInstaller.h"
#include "menu/MenuBuilder.h"
#include "platform/BookmarkService.h"
#include "platform/Localizer.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusBar.h"
#include "platform/SystemServices.h"
#include "settings/Settings.h"

namespace quorvel {

// Members are initialised in the header's order, not in the order of this list. menuBuilder is
// declared before platform_, so it is built from platform before that argument is moved from.
// Declaring platform_ ahead of menuBuilder would hand the builder a moved-from object.
AppDelegate::AppDelegate(Platform platform, Settings& settings, ScriptInstaller& installer,
                         HotKeyManager& hotKeyManager, std::shared_ptr<AlignmentEngine> alignmentEngine)
    : menuBuilder(std::make_shared<MenuBuilder>(platform, settings)),
      alignmentEngine(std::move(alignmentEngine)),
      platform_(std::move(platform)),
      settings_(settings),
      installer_(installer),
      hotKeyManager_(hotKeyManager) {}

AppDelegate::~AppDelegate() = default;

std::string AppDelegate::L(const std::string& key) const { return platform_.localizer->localizedString(key); }

void AppDelegate::applicationDidFinishLaunching() {
    platform_.log->log("Quorvel starting...");
    // The answer is neither kept nor logged: launch goes on either way.
    platform_.notifications->requestAuthorization(kAuthorizationOptionAlert | kAuthorizationOptionSound,
                                                  [](bool, std::optional<PlatformError>) {});

    statusItem = platform_.statusBar->statusItemWithLength(kVariableStatusItemLength);
    if (statusItem->hasButton()) {
        if (platform_.system->imageExists("MenuBarIcon")) {
            statusItem->setButtonImage("MenuBarIcon", true);
        } else {
            statusItem->setButtonTitle("\u229E");
        }
        statusItem->setButtonToolTip("Quorvel");
        // weak_from_this yields an empty pointer until a shared_ptr owns the object, so callbacks
        // are wired at launch and not in the constructor. Holding it weakly also avoids a cycle,
        // as the delegate itself owns the status item.
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        statusItem->setButtonAction([weak] {
            if (auto self = weak.lock()) self->statusItemClicked();
        });
        // The action fires on pressing the left button but on releasing the right one; both lead
        // to the same menu.
        statusItem->sendActionOn(kEventMaskLeftMouseDown | kEventMaskRightMouseUp);
    }

    rebuildMenu();

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Set before registering, so that a press arriving right after registration already has a
    // receiver.
    hotKeyManager_.callback = [weak] {
        if (auto self = weak.lock()) self->hotKeyPressed();
    };
    hotKeyManager_.registerHotKey();

    platform_.application->setActivationPolicy(kActivationPolicyAccessory);

    // The folder serves only as proof that the grant exists, so its access is ended at once.
    // Without a grant, neither the timer nor the monitor is started here.
    if (const auto folder = installer_.scriptsFolderURL()) {
        platform_.bookmarks->stopAccessingSecurityScopedResource(*folder);
        restartAutoAlignTimer();
        restartFolderMonitor();
    }
    platform_.log->log("Quorvel ready!");
}

void AppDelegate::applicationWillTerminate() {
    // Both timers may be null, for instance when launch found no scripts folder.
    if (timer) timer->invalidate();
    if (folderMonitorTimer) folderMonitorTimer->invalidate();
    hotKeyManager_.unregisterHotKey();
}

void AppDelegate::statusItemClicked() {
    // Built anew on each click, so the menu reflects the settings of that moment.
    rebuildMenu();
    showStatusMenu();
}

void AppDelegate::rebuildMenu() {
    // Set before buildMenu on every rebuild.
    menuBuilder->delegate = weak_from_this();
    menu = menuBuilder->buildMenu();
}

void AppDelegate::showStatusMenu() {
    if (!statusItem) return;
    // The menu must be attached before the simulated click, which then opens it instead of running
    // the button's action.
    statusItem->setMenu(menu);
    statusItem->performClick();
    // Detached on a later turn, so the next click reaches statusItemClicked again.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform_.mainQueue->async([weak] {
        if (auto self = weak.lock()) self->statusItem->setMenu(nullptr);
    });
}

}  // namespace quorvel
