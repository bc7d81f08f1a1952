#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace quorvel {

class DesktopApplication;
class DesktopDialogs;
class DesktopNotifications;
class DesktopWindowHost;
class NotificationPopups;
class QtTranslations;
class TrayStatusBar;
class X11HotKeys;

// The desktop front end: a tray icon with its menu, message boxes and file
// dialogs, notifications over the session bus (or in windows of its own when
// no server runs), an X11 hot key and the
// recorder window. Create it on the main thread after the QApplication.
class DesktopFrontEnd {
public:
    explicit DesktopFrontEnd(const std::string& resourceFolder);
    ~DesktopFrontEnd();
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    // Puts the front end's services into the platform.
    void fill(Platform& platform) const;

    // Lets go of every Qt object the services hold. Call after the run and
    // before the QApplication goes: the core keeps the services longer.
    void shutdown();

    // Whether this session can show a tray icon (call after the QApplication exists).
    static bool trayAvailable();

private:
    std::shared_ptr<DesktopApplication> application_;
    std::shared_ptr<TrayStatusBar> statusBar_;
    std::shared_ptr<DesktopDialogs> dialogs_;
    std::unique_ptr<NotificationPopups> popups_;  // shown when no notification server takes one
    std::shared_ptr<DesktopNotifications> notifications_;
    std::shared_ptr<X11HotKeys> hotKeys_;
    std::shared_ptr<DesktopWindowHost> windows_;
    std::unique_ptr<QtTranslations> translations_;
};

}  // namespace quorvel
