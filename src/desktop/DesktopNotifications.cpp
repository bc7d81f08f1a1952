#include "desktop/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include "platform/DisplayText.h"
#include "platform/Log.h"

namespace quorvel {

DesktopNotifications::DesktopNotifications(std::string iconPath)
    : iconPath_(std::move(iconPath)), context_(std::make_unique<QObject>()) {}

DesktopNotifications::~DesktopNotifications() { shutdown(); }

void DesktopNotifications::shutdown() { context_.reset(); }

void DesktopNotifications::requestAuthorization(
    int, std::function<void(bool granted, std::optional<PlatformError>)> completion) {
    if (completion) completion(QDBusConnection::sessionBus().isConnected(), std::nullopt);
}

void DesktopNotifications::add(const NotificationRequest& request) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    const QString icon = QFile::exists(QString::fromStdString(iconPath_)) ? QString::fromStdString(iconPath_) : QString();
    QVariantMap hints;
    hints.insert("desktop-entry", QString(kDesktopEntry));
    call << QString("Quorvel") << 0u << icon << QString::fromStdString(request.title)
         << QString::fromStdString(request.body) << QStringList() << hints << -1;
    if (!context_) return;
    const std::string title = displayText(request.title);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), context_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(), [this, watcher, title] {
        watcher->deleteLater();
        if (!watcher->isError() || !log_) return;
        log_->log("Notification \"" + title + "\" not delivered: " +
                  watcher->error().name().toStdString() + " " + watcher->error().message().toStdString());
    });
}

}  // namespace quorvel
