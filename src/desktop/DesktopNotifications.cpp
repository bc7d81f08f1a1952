#include "desktop/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace quorvel {

void DesktopNotifications::requestAuthorization(
    int, std::function<void(bool granted, std::optional<PlatformError>)> completion) {
    if (completion) completion(QDBusConnection::sessionBus().isConnected(), std::nullopt);
}

void DesktopNotifications::add(const NotificationRequest& request) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call << QString("Quorvel") << 0u << QString() << QString::fromStdString(request.title)
         << QString::fromStdString(request.body) << QStringList() << QVariantMap() << -1;
    QDBusConnection::sessionBus().send(call);
}

}  // namespace quorvel
