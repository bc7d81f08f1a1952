/*
 * Claims the program's name on the session bus and turns method calls on its control interface
 * into requests for the handler. claim registers one virtual object, and QtDBus passes incoming
 * calls to its handleMessage, which checks them, asks whether they are refused, replies, and then
 * queues the work. setHandler fills the two functions that object reads and may come before or
 * after claim; until it does, well-formed commands get an error reply. The destructor gives back
 * only what claim obtained.
 */
#include "control/ControlBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

namespace quorvel {
namespace {

// QtDBus puts this fragment inside the object's full introspection. The client searches that text
// for the interface name to recognise Quorvel, so it must match kControlInterface, and the methods
// must match the table in ControlRequest.cpp.
constexpr const char* kIntrospection = R"(  <interface name="com.quorvel.app.Control">
    <method name="AlignWindow"/>
    <method name="AlignDesktop"/>
    <method name="AlignDownloads"/>
    <method name="AlignDocuments"/>
    <method name="AlignEverything"/>
    <method name="AlignFavourite"><arg name="slot" type="i" direction="in"/></method>
    <method name="ShowMenu"/>
    <method name="Quit"/>
  </interface>
)";

QString text(const char* value) { return QString::fromLatin1(value); }

// A call to the bus daemon itself. (QDBusConnectionInterface would do, but it
// warns about its own unregistered types when the program ends.)
QDBusMessage callBusDaemon(QDBusConnection& bus, const char* method, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), text(method));
    call.setArguments(arguments);
    // Waits up to 5 seconds without running the event loop. A failure comes back as an error
    // message, so callers check the reply's type.
    return bus.call(call, QDBus::Block, 5000);
}

}  // namespace

class ControlBusService::Object final : public QDBusVirtualObject {
public:
    std::function<std::string(const ControlRequest&)> refusal;
    std::function<void(const ControlRequest&)> perform;

    QString introspect(const QString&) const override { return text(kIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves the call to QtDBus, which answers with its own error. A call that
        // names no interface also ends here.
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != text(kControlInterface)) {
            return false;
        }
        const auto command = controlCommandForMethod(message.member().toStdString());
        if (!command) return false;
        ControlRequest request{*command, 0};
        if (*command == ControlCommand::alignFavourite) {
            const QList<QVariant> arguments = message.arguments();
            // Checked before the argument is read, so at(0) exists and is an int32. Signatures
            // such as "s" or "ii" get InvalidArgs.
            if (message.signature() != QStringLiteral("i")) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("expected one int32")));
                return true;
            }
            request.slot = arguments.at(0).toInt();
        } else if (!message.signature().isEmpty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("expected no arguments")));
            return true;
        }
        if (!perform) {
            connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("Quorvel is not ready yet")));
            return true;
        }
        // Asked before the reply, since its text becomes the error the caller sees. Without a
        // refusal function every well-formed request is taken.
        if (const std::string refused = refusal ? refusal(request) : std::string(); !refused.empty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString::fromStdString(refused)));
            return true;
        }
        connection.send(message.createReply());
        // The caller has its answer; the command runs on a later turn, as a
        // chosen menu item does, so a dialog it opens does not hold the reply.
        QTimer::singleShot(0, this, [this, request] {
            // Looked up again because setHandler may have cleared it since the reply. The timer is
            // bound to this object, so nothing runs once the object is gone.
            if (perform) perform(request);
        });
        return true;
    }
};

ControlBusService::ControlBusService() : object_(std::make_unique<Object>()) {}

ControlBusService::~ControlBusService() {
    // After takenByAnother or noBus there is nothing to release, and the other holder's name is
    // left alone.
    if (!claimed_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The path goes before object_ is destroyed, so no call can reach a dead object.
    bus.unregisterObject(text(kControlObjectPath));
    callBusDaemon(bus, "ReleaseName", {text(kControlBusName)});
}

ControlBusService::Claim ControlBusService::claim(std::string& detail) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        detail = bus.lastError().message().toStdString();
        if (detail.empty()) detail = "no session bus";
        return Claim::noBus;
    }
    // RequestName with DO_NOT_QUEUE (4): primary owner (1), or someone else has it.
    const QDBusMessage reply = callBusDaemon(bus, "RequestName", {text(kControlBusName), 4u});
    // A bus error or a timeout counts as noBus, with the bus's message in detail.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        detail = reply.errorMessage().toStdString();
        return Claim::noBus;
    }
    // A second Quorvel gets 3 (name exists) here and is told takenByAnother.
    if (reply.arguments().at(0).toUInt() != 1u) return Claim::takenByAnother;
    claimed_ = true;
    // The name is already held at this point, so a failure still answers owned and shows only in
    // detail.
    if (!bus.registerVirtualObject(text(kControlObjectPath), object_.get())) {
        detail = "the control object could not be registered: " + bus.lastError().message().toStdString();
    }
    return Claim::owned;
}

void ControlBusService::setHandler(std::function<std::string(const ControlRequest&)> refusal,
                                   std::function<void(const ControlRequest&)> perform) {
    object_->refusal = std::move(refusal);
    object_->perform = std::move(perform);
}

}  // namespace quorvel
