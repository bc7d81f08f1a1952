#include "control/ControlClient.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace quorvel {
namespace {

constexpr int kBusDaemonTimeoutMs = 5000;
// How long a holder of the name may take to show it is Quorvel: Quorvel
// answers introspection from its main loop at once.
constexpr int kIntrospectionTimeoutMs = 2000;
constexpr int kRequestTimeoutMs = 5000;

// A private connection to the session bus, closed when done. (The shared one
// would end the process if the bus went away meanwhile.)
class SessionBus {
public:
    SessionBus() {
        dbus_error_init(&error_);
        connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error_);
        if (connection_) dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    }
    ~SessionBus() {
        if (connection_) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
        dbus_error_free(&error_);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool connected() const { return connection_ != nullptr; }
    std::string connectFailure() const {
        const std::string message = error_.message ? error_.message : "";
        return message.empty() ? "no session bus" : message;
    }

    // The reply, or the error: its name and message.
    struct Reply {
        DBusMessage* message = nullptr;
        std::string errorName;
        std::string errorMessage;
        Reply() = default;
        Reply(const Reply&) = delete;
        Reply& operator=(const Reply&) = delete;
        ~Reply() {
            if (message) dbus_message_unref(message);
        }
        bool ok() const { return message != nullptr; }
        std::optional<std::string> firstString() const {
            DBusMessageIter iter;
            if (!message || !dbus_message_iter_init(message, &iter) ||
                dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
                return std::nullopt;
            }
            const char* value = nullptr;
            dbus_message_iter_get_basic(&iter, &value);
            return std::string(value ? value : "");
        }
        std::optional<std::uint32_t> firstUint() const {
            DBusMessageIter iter;
            if (!message || !dbus_message_iter_init(message, &iter) ||
                dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) {
                return std::nullopt;
            }
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic(&iter, &value);
            return value;
        }
    };

    // Sends `call` (taking it) and waits for its answer.
    void call(DBusMessage* call, int timeoutMs, Reply& reply) {
        if (!call) {
            reply.errorName = DBUS_ERROR_NO_MEMORY;
            reply.errorMessage = "out of memory";
            return;
        }
        dbus_message_set_auto_start(call, FALSE);
        DBusError error;
        dbus_error_init(&error);
        reply.message = dbus_connection_send_with_reply_and_block(connection_, call, timeoutMs, &error);
        dbus_message_unref(call);
        if (dbus_error_is_set(&error)) {
            reply.errorName = error.name ? error.name : "";
            reply.errorMessage = error.message ? error.message : "";
        }
        dbus_error_free(&error);
    }

    // A bus-daemon method that takes one string.
    void callBusDaemon(const char* method, const std::string& argument, Reply& reply) {
        DBusMessage* message = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, method);
        const char* text = argument.c_str();
        if (message) dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        call(message, kBusDaemonTimeoutMs, reply);
    }

private:
    DBusError error_;
    DBusConnection* connection_ = nullptr;
};

bool isGoneError(const SessionBus::Reply& reply) {
    return reply.errorName == DBUS_ERROR_NAME_HAS_NO_OWNER || reply.errorName == DBUS_ERROR_SERVICE_UNKNOWN;
}

// Whether `destination` (the name itself, or one connection's unique name)
// serves the control interface; the reply's error is left in `reply`.
bool answersControlInterface(SessionBus& bus, const std::string& destination, SessionBus::Reply& reply) {
    bus.call(dbus_message_new_method_call(destination.c_str(), kControlObjectPath, DBUS_INTERFACE_INTROSPECTABLE,
                                          "Introspect"),
             kIntrospectionTimeoutMs, reply);
    const auto xml = reply.firstString();
    return xml && xml->find(std::string("<interface name=\"") + kControlInterface + "\"") != std::string::npos;
}

ControlOwner findOwner(SessionBus& bus, std::string& detail) {
    if (!bus.connected()) {
        detail = bus.connectFailure();
        return ControlOwner::noBus;
    }
    // The name's holder is asked straight away: when it is Quorvel, as it is
    // for each hot key, that is the only call before the request. Who holds
    // the name is looked up only when the answer is not Quorvel's.
    {
        SessionBus::Reply introspection;
        if (answersControlInterface(bus, kControlBusName, introspection)) return ControlOwner::quorvel;
        if (isGoneError(introspection)) return ControlOwner::nobody;
    }
    SessionBus::Reply owner;
    bus.callBusDaemon("GetNameOwner", kControlBusName, owner);
    if (isGoneError(owner)) return ControlOwner::nobody;
    const auto unique = owner.firstString();
    if (!unique) {
        detail = owner.errorMessage;
        return ControlOwner::noBus;
    }
    // The name may have changed hands meanwhile: its holder now is asked as before.
    SessionBus::Reply again;
    if (answersControlInterface(bus, *unique, again)) return ControlOwner::quorvel;
    SessionBus::Reply still;
    bus.callBusDaemon("GetNameOwner", kControlBusName, still);
    if (isGoneError(still)) return ControlOwner::nobody;
    SessionBus::Reply pid;
    bus.callBusDaemon("GetConnectionUnixProcessID", *unique, pid);
    const auto process = pid.firstUint();
    detail = std::string("another program holds ") + kControlBusName + " (bus name " + *unique + ", process " +
             (process ? std::to_string(*process) : std::string("unknown")) + ")";
    return ControlOwner::anotherProgram;
}

}  // namespace

ControlOwner findControlOwner(std::string& detail) {
    SessionBus bus;
    return findOwner(bus, detail);
}

ControlDelivery sendControlRequest(const ControlRequest& request, std::string& detail) {
    SessionBus bus;
    switch (findOwner(bus, detail)) {
        case ControlOwner::noBus: return ControlDelivery::noBus;
        case ControlOwner::nobody: return ControlDelivery::notRunning;
        case ControlOwner::anotherProgram: return ControlDelivery::heldByAnother;
        case ControlOwner::quorvel: break;
    }
    const std::string method = controlMethodName(request.command);
    DBusMessage* call = dbus_message_new_method_call(kControlBusName, kControlObjectPath, kControlInterface, method.c_str());
    if (call && request.command == ControlCommand::alignFavourite) {
        const dbus_int32_t slot = static_cast<dbus_int32_t>(request.slot);
        dbus_message_append_args(call, DBUS_TYPE_INT32, &slot, DBUS_TYPE_INVALID);
    }
    SessionBus::Reply reply;
    bus.call(call, kRequestTimeoutMs, reply);
    if (!reply.ok()) {
        // The name went away between the look-up and the call.
        if (reply.errorName == DBUS_ERROR_SERVICE_UNKNOWN) return ControlDelivery::notRunning;
        detail = reply.errorMessage;
        return ControlDelivery::refused;
    }
    return ControlDelivery::delivered;
}

}  // namespace quorvel
