#include "control/ControlBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

namespace quorvel {
namespace {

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
    return bus.call(call, QDBus::Block, 5000);
}

// How long a holder of the name may take to show it is Quorvel: Quorvel
// answers introspection from its main loop at once.
constexpr int kIntrospectionTimeoutMs = 2000;

bool isGoneError(const QDBusMessage& reply) {
    return reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
}

// Whether the connection with this unique name serves the control interface.
bool answersControlInterface(QDBusConnection& bus, const QString& owner) {
    QDBusMessage call = QDBusMessage::createMethodCall(owner, text(kControlObjectPath),
                                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                       QStringLiteral("Introspect"));
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kIntrospectionTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const QString xml = reply.arguments().at(0).toString();
    return xml.contains(QStringLiteral("<interface name=\"") + text(kControlInterface) + QStringLiteral("\""));
}

}  // namespace

class ControlBusService::Object final : public QDBusVirtualObject {
public:
    std::function<std::string(const ControlRequest&)> refusal;
    std::function<void(const ControlRequest&)> perform;

    QString introspect(const QString&) const override { return text(kIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != text(kControlInterface)) {
            return false;
        }
        const auto command = controlCommandForMethod(message.member().toStdString());
        if (!command) return false;
        ControlRequest request{*command, 0};
        if (*command == ControlCommand::alignFavourite) {
            const QList<QVariant> arguments = message.arguments();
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
        if (const std::string refused = refusal ? refusal(request) : std::string(); !refused.empty()) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString::fromStdString(refused)));
            return true;
        }
        connection.send(message.createReply());
        // The caller has its answer; the command runs on a later turn, as a
        // chosen menu item does, so a dialog it opens does not hold the reply.
        QTimer::singleShot(0, this, [this, request] {
            if (perform) perform(request);
        });
        return true;
    }
};

ControlBusService::ControlBusService() : object_(std::make_unique<Object>()) {}

ControlBusService::~ControlBusService() {
    if (!claimed_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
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
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        detail = reply.errorMessage().toStdString();
        return Claim::noBus;
    }
    if (reply.arguments().at(0).toUInt() != 1u) return Claim::takenByAnother;
    claimed_ = true;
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

ControlOwner findControlOwner(std::string& detail) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        detail = bus.lastError().message().toStdString();
        if (detail.empty()) detail = "no session bus";
        return ControlOwner::noBus;
    }
    const QDBusMessage owner = callBusDaemon(bus, "GetNameOwner", {text(kControlBusName)});
    if (isGoneError(owner)) return ControlOwner::nobody;
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
        detail = owner.errorMessage().toStdString();
        return ControlOwner::noBus;
    }
    const QString unique = owner.arguments().at(0).toString();
    if (answersControlInterface(bus, unique)) return ControlOwner::quorvel;
    // The name may have changed hands meanwhile; only its holder now counts.
    const QDBusMessage still = callBusDaemon(bus, "GetNameOwner", {text(kControlBusName)});
    if (isGoneError(still)) return ControlOwner::nobody;
    const QDBusMessage pid = callBusDaemon(bus, "GetConnectionUnixProcessID", {unique});
    const std::string process = pid.type() == QDBusMessage::ReplyMessage && !pid.arguments().isEmpty()
                                    ? std::to_string(pid.arguments().at(0).toUInt())
                                    : std::string("unknown");
    detail = std::string("another program holds ") + kControlBusName + " (bus name " + unique.toStdString() +
             ", process " + process + ")";
    return ControlOwner::anotherProgram;
}

ControlDelivery sendControlRequest(const ControlRequest& request, std::string& detail) {
    switch (findControlOwner(detail)) {
        case ControlOwner::noBus: return ControlDelivery::noBus;
        case ControlOwner::nobody: return ControlDelivery::notRunning;
        case ControlOwner::anotherProgram: return ControlDelivery::heldByAnother;
        case ControlOwner::quorvel: break;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(text(kControlBusName), text(kControlObjectPath), text(kControlInterface),
                                       QString::fromStdString(controlMethodName(request.command)));
    call.setAutoStartService(false);
    if (request.command == ControlCommand::alignFavourite) call << static_cast<int>(request.slot);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The name went away between the look-up and the call.
        if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")) {
            return ControlDelivery::notRunning;
        }
        detail = reply.errorMessage().toStdString();
        return ControlDelivery::refused;
    }
    return ControlDelivery::delivered;
}

}  // namespace quorvel
