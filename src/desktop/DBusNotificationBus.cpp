/*
 * Sends desktop notifications over the session bus without waiting, and reports how each went
 * through a callback. notify answers at once when there is no bus; otherwise a watcher waits for
 * the server's reply and deliveryOfError sorts any error into "no server" or "failed".
 */
#include "desktop/DBusNotificationBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace quorvel {

DBusNotificationBus::DBusNotificationBus(std::string iconPath)
    : iconPath_(std::move(iconPath)), context_(std::make_unique<QObject>()) {}

DBusNotificationBus::~DBusNotificationBus() = default;

bool DBusNotificationBus::connected() const { return QDBusConnection::sessionBus().isConnected(); }

Delivery DBusNotificationBus::deliveryOfError(const std::string& errorName) {
    // The bus answers these at once when nothing owns the name and nothing
    // can be started for it; a server that answers with an error is there.
    const std::string bus = "org.freedesktop.DBus.Error.";
    // Spawn errors are matched by prefix: Spawn.ServiceNotFound means noServer, while NoReply
    // falls through to failed.
    if (errorName == bus + "ServiceUnknown" || errorName == bus + "NameHasNoOwner" ||
        errorName.rfind(bus + "Spawn.", 0) == 0 || errorName == bus + "Disconnected") {
        return Delivery::noServer;
    }
    return Delivery::failed;
}

void DBusNotificationBus::notify(const NotificationRequest& request, std::function<void(DeliveryOutcome)> outcome) {
    if (!connected()) {
        if (outcome) outcome({Delivery::noServer, "no session bus"});
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // A missing icon file gives an empty string, which means no icon.
    const QString icon = QFile::exists(QString::fromStdString(iconPath_)) ? QString::fromStdString(iconPath_) : QString();
    QVariantMap hints;
    hints.insert("desktop-entry", QString(kDesktopEntry));
    // 0 replaces no earlier notification, the empty list offers no actions, and -1 leaves the
    // expiry time to the server.
    call << QString("Quorvel") << 0u << icon << QString::fromStdString(request.title)
         << QString::fromStdString(request.body) << QStringList() << hints << -1;
    // Owned by context_, so destroying this object drops pending replies and their outcomes are
    // not called.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), context_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(), [watcher, outcome] {
        // Deletion waits for the event loop, so the watcher can still be read below.
        watcher->deleteLater();
        if (!outcome) return;
        if (!watcher->isError()) {
            outcome({Delivery::delivered, {}});
            return;
        }
        const std::string name = watcher->error().name().toStdString();
        outcome({deliveryOfError(name), name + " " + watcher->error().message().toStdString()});
    });
}

}  // namespace quorvel
