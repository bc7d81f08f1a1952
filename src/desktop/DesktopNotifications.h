#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/NotificationCenter.h"

namespace quorvel {

class Log;
class NotificationBus;
struct DeliveryOutcome;

// Notifications for the desktop's notification server. One that no server
// takes still reaches the user: it is shown by `showOwn` (a window of the
// program's own), and the log says once that no server is running, or why
// this one was not delivered. Where no such window can be shown (nothing
// given for `showOwn`), its text goes to the log.
class DesktopNotifications final : public NotificationCenter {
public:
    using ShowOwn = std::function<void(const NotificationRequest&)>;

    DesktopNotifications(std::unique_ptr<NotificationBus> bus, ShowOwn showOwn);
    ~DesktopNotifications() override;
    // The log may be set later, or never.
    void setLog(std::shared_ptr<Log> log) { log_ = std::move(log); }

    // Granted: when the session has no server the program shows them itself.
    void requestAuthorization(int options,
                              std::function<void(bool granted, std::optional<PlatformError>)> completion) override;
    // Sent without waiting for the answer: nothing hangs when no server runs.
    void add(const NotificationRequest& request) override;

    // Drops answers still to come and lets go of the program's own windows
    // while the QApplication exists.
    void shutdown();

private:
    void delivered(const NotificationRequest& request, const DeliveryOutcome& outcome);

    std::unique_ptr<NotificationBus> bus_;
    ShowOwn showOwn_;
    std::shared_ptr<Log> log_;
    // Said in the log since a notification last reached a server.
    bool saidNoServer_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
