#pragma once

#include <memory>
#include <string>

#include "platform/NotificationCenter.h"

class QObject;

namespace quorvel {

class Log;

// Notifications for the desktop's notification server on the session bus,
// with the program's icon and desktop entry, so that servers group and
// picture them as the program's own.
class DesktopNotifications final : public NotificationCenter {
public:
    static constexpr const char* kDesktopEntry = "com.quorvel.app";

    // `iconPath` is an image file; a notification whose delivery fails is
    // reported to the log (which may be set later, or never).
    explicit DesktopNotifications(std::string iconPath);
    ~DesktopNotifications() override;
    void setLog(std::shared_ptr<Log> log) { log_ = std::move(log); }

    // Granted whenever the session bus is there; the server decides how to show them.
    void requestAuthorization(int options,
                              std::function<void(bool granted, std::optional<PlatformError>)> completion) override;
    // Sent without waiting for the answer: nothing hangs when no server runs.
    void add(const NotificationRequest& request) override;

    // Drops answers still to come while the QApplication exists.
    void shutdown();

private:
    std::string iconPath_;
    std::shared_ptr<Log> log_;
    std::unique_ptr<QObject> context_;  // pending answers die with it
};

}  // namespace quorvel
