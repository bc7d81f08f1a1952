/*
 * Blocking helpers over GDBus: one makes a synchronous method call and turns its failures into
 * readable errors, the other runs a main context until an asynchronous operation reports its end,
 * cancelling it once a time limit has passed.
 */
#include "desktops/session/GioBusCall.h"

namespace quorvel::session {
namespace {

// Takes the error's message and frees it.
std::string messageOf(GError* error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return message;
}

}  // namespace

// One blocking call; the reply, or the error's message.
Expected<GVariant*> callBus(GDBusConnection* bus, const std::string& connectError, const char* name, const char* path,
                            const char* interface, const char* method, GVariant* parameters, const char* what,
                            std::string* remoteError, int timeoutMs) {
    if (bus == nullptr) {
        // g_dbus_connection_call_sync would have consumed a floating `parameters`; with no call
        // made, sinking and dropping it here keeps the caller's side the same in both cases.
        if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
        return PlatformError::withMessage(std::string("Can't ") + what + ": no session bus (" + connectError + ").");
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
    if (reply == nullptr) {
        // A timeout returns before remoteError is touched, since no remote program sent an error.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
            g_error_free(error);
            return PlatformError::withMessage(std::string("Can't ") + what + ": " + name +
                                              " does not answer (the program may be stopped or busy).");
        }
        // The remote name has to be read before messageOf, which frees the error.
        if (remoteError != nullptr && error != nullptr) {
            if (gchar* name = g_dbus_error_get_remote_error(error)) {
                *remoteError = name;
                g_free(name);
            }
        }
        return PlatformError::withMessage(std::string("Can't ") + what + ": " + messageOf(error));
    }
    return reply;
}

namespace {

// Fires once: the source removes itself after setting the flag.
gboolean boundReached(gpointer late) {
    *static_cast<bool*>(late) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

bool awaitWithin(GMainContext* context, int withinMs, GCancellable* cancellable, const bool& done) {
    bool late = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(withinMs));
    g_source_set_callback(timer, boundReached, &late, nullptr);
    g_source_attach(timer, context);
    // `done` is a reference that a callback run by the iteration below sets. The loop goes on
    // after cancelling because that callback is still due and may write to the caller's variables.
    while (!done) {
        g_main_context_iteration(context, TRUE);
        if (late && !g_cancellable_is_cancelled(cancellable)) g_cancellable_cancel(cancellable);
    }
    // The timer points at `late` on this stack, so it must not outlive the function when the
    // operation ends first.
    g_source_destroy(timer);
    g_source_unref(timer);
    return late;
}

}  // namespace quorvel::session
