#include "desktop/DesktopFrontEnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "desktop/DBusNotificationBus.h"
#include "desktop/DesktopApplication.h"
#include "desktop/DesktopDialogs.h"
#include "desktop/DesktopNotifications.h"
#include "desktop/DesktopWindowHost.h"
#include "desktop/NotificationPopups.h"
#include "desktop/QtTranslations.h"
#include "desktop/TrayStatusBar.h"
#include "desktop/X11HotKeys.h"
#include "linux/StringsLocalizer.h"
#include "platform/Localizer.h"
#include "platform/Log.h"
#include "platform/SystemServices.h"

namespace quorvel {
namespace {

// The system's services with the desktop's beep: the display's bell, heard
// without a terminal.
class DesktopSystemServices final : public SystemServices {
public:
    explicit DesktopSystemServices(std::shared_ptr<SystemServices> base) : base_(std::move(base)) {}
    std::string uuidString() override { return base_->uuidString(); }
    void beep() override { QApplication::beep(); }
    bool imageExists(const std::string& name) const override { return base_->imageExists(name); }

private:
    std::shared_ptr<SystemServices> base_;
};

// Whether a window of ours can show without taking the focus. On Qt's
// native Wayland platform a window with no parent of ours becomes a
// top-level one, which the compositor places and gives the focus to (sway
// does); X11 shows tool-tip windows where they are put, unfocused.
bool ownWindowsShowWithoutFocus() { return QGuiApplication::platformName() != QStringLiteral("wayland"); }

}  // namespace

DesktopFrontEnd::DesktopFrontEnd(const std::string& resourceFolder)
    : application_(std::make_shared<DesktopApplication>()),
      statusBar_(std::make_shared<TrayStatusBar>(resourceFolder)),
      dialogs_(std::make_shared<DesktopDialogs>()),
      popups_(std::make_unique<NotificationPopups>([statusBar = statusBar_] {
          const auto item = statusBar->item();
          return item && item->trayIcon() ? item->trayIcon()->geometry() : QRect();
      })),
      notifications_(std::make_shared<DesktopNotifications>(
          std::make_unique<DBusNotificationBus>(resourceFolder + "/MenuBarIcon.png"),
          ownWindowsShowWithoutFocus()
              ? DesktopNotifications::ShowOwn([popups = popups_.get()](const NotificationRequest& request) {
                    popups->show(request.title, request.body);
                })
              : DesktopNotifications::ShowOwn())),
      hotKeys_(std::make_shared<X11HotKeys>()),
      windows_(std::make_shared<DesktopWindowHost>([] { QApplication::beep(); })),
      translations_(std::make_unique<QtTranslations>(StringsLocalizer::languageFromEnvironment())) {}

DesktopFrontEnd::~DesktopFrontEnd() = default;

void DesktopFrontEnd::fill(Platform& platform) const {
    platform.application = application_;
    platform.statusBar = statusBar_;
    platform.dialogs = dialogs_;
    notifications_->setLog(platform.log);
    platform.notifications = notifications_;
    platform.hotKeys = hotKeys_;
    platform.windows = windows_;
    // Under Wayland no program may take a key from the others: say so once.
    hotKeys_->onUnavailable = [notifications = notifications_, localizer = platform.localizer, log = platform.log] {
        if (log) log->log("Global hot key unavailable: this is a Wayland session (Qt platform " +
                          QGuiApplication::platformName().toStdString() + ")");
        if (!localizer) return;
        notifications->add(NotificationRequest{"hotkey-unavailable", localizer->localizedString("desktop.hotkey_unavailable"),
                                               localizer->localizedString("desktop.hotkey_unavailable_detail")});
    };
    if (platform.system) platform.system = std::make_shared<DesktopSystemServices>(platform.system);
}

void DesktopFrontEnd::shutdown() {
    statusBar_->shutdown();
    windows_->shutdown();
    hotKeys_->shutdown();
    notifications_->shutdown();
    popups_.reset();
    translations_.reset();
}

bool DesktopFrontEnd::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace quorvel
