#include "desktop/DesktopFrontEnd.h"

#include <QSystemTrayIcon>

#include "desktop/DesktopApplication.h"
#include "desktop/DesktopDialogs.h"
#include "desktop/DesktopNotifications.h"
#include "desktop/DesktopWindowHost.h"
#include "desktop/TrayStatusBar.h"
#include "desktop/X11HotKeys.h"

namespace quorvel {

DesktopFrontEnd::DesktopFrontEnd(const std::string& resourceFolder)
    : application_(std::make_shared<DesktopApplication>()),
      statusBar_(std::make_shared<TrayStatusBar>(resourceFolder)),
      dialogs_(std::make_shared<DesktopDialogs>()),
      notifications_(std::make_shared<DesktopNotifications>()),
      hotKeys_(std::make_shared<X11HotKeys>()),
      windows_(std::make_shared<DesktopWindowHost>()) {}

DesktopFrontEnd::~DesktopFrontEnd() = default;

void DesktopFrontEnd::fill(Platform& platform) const {
    platform.application = application_;
    platform.statusBar = statusBar_;
    platform.dialogs = dialogs_;
    platform.notifications = notifications_;
    platform.hotKeys = hotKeys_;
    platform.windows = windows_;
}

void DesktopFrontEnd::shutdown() {
    statusBar_->shutdown();
    windows_->shutdown();
    hotKeys_->shutdown();
}

bool DesktopFrontEnd::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace quorvel
