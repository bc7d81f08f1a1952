#include "desktops/session/KWinWindowSystem.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "desktops/session/GioBusCall.h"
#include "desktops/session/GioSessionBus.h"

namespace quorvel::session {
namespace {

constexpr const char* kKWin = "org.kde.KWin";
constexpr const char* kReplyPath = "/org/quorvel/WindowOrder";
constexpr const char* kReplyInterface = "org.quorvel.WindowOrder";
constexpr const char* kReplyMethod = "Windows";
// KWin answers each call and runs the script in milliseconds; a KWin that
// takes longer is busy or hung, and an alignment must not wait on it.
constexpr int kCallWithinMs = kKWinCallWithinMs;
constexpr int kAnswerWithinMs = 2000;
// Asked one after another (the active window, then the list), the questions share one run.
constexpr auto kSharedFor = std::chrono::milliseconds(250);
constexpr auto kRestAfterFailure = std::chrono::seconds(30);

constexpr const char* kIntrospection = R"(<node><interface name="org.quorvel.WindowOrder">
<method name="Windows"><arg type="s" name="answer" direction="in"/></method></interface></node>)";

PlatformError failure(const std::string& why) { return PlatformError::withMessage("Can't read KWin's windows: " + why); }

std::string messageOf(GError* error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return message;
}

// A folder only this user can enter, holding the script for as long as KWin may read it.
class PrivateScriptFile {
public:
    explicit PrivateScriptFile(const std::string& text) {
        const char* runtime = g_getenv("XDG_RUNTIME_DIR");
        std::string folder = std::string(runtime != nullptr && runtime[0] == '/' ? runtime : g_get_tmp_dir()) +
                             "/quorvel-kwin-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) return;
        folder_ = folder;
        const std::string file = folder_ + "/window-order.js";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (::close(fd) == 0 && written) path_ = file;
    }
    ~PrivateScriptFile() {
        if (folder_.empty()) return;
        ::unlink((folder_ + "/window-order.js").c_str());
        ::rmdir(folder_.c_str());
    }
    PrivateScriptFile(const PrivateScriptFile&) = delete;
    PrivateScriptFile& operator=(const PrivateScriptFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

// Where the script's answer lands: only a call from KWin's own connection is taken.
struct Reply {
    std::string kwinConnection;
    std::optional<std::string> answer;
};

void answered(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
              GDBusMethodInvocation* invocation, gpointer data) {
    auto* reply = static_cast<Reply*>(data);
    if (sender == nullptr || reply->kwinConnection != sender) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "Only KWin answers here.");
        return;
    }
    const gchar* text = nullptr;
    g_variant_get(parameters, "(&s)", &text);
    reply->answer = text != nullptr ? text : "";
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

gboolean timedOut(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// One call; its reply (unreffed here) checked to hold what is asked of it.
Expected<GVariant*> call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                         const char* method, GVariant* parameters, const char* what) {
    return callBus(bus, "", name, path, interface, method, parameters, what, nullptr, kCallWithinMs);
}

struct Connecting {
    GDBusConnection* bus = nullptr;
    GError* error = nullptr;
    bool done = false;
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* connecting = static_cast<Connecting*>(data);
    connecting->bus = g_dbus_connection_new_for_address_finish(result, &connecting->error);
    connecting->done = true;
}

// A private connection with a main context of its own, where the script's
// answer is heard; closed and let go on every path.
class AnswerChannel {
public:
    explicit AnswerChannel(int connectWithinMs) : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address == nullptr) {
            error_ = messageOf(error);
            return;
        }
        // A bus that takes the connection but never answers is waited on no longer than a call.
        Connecting connecting;
        GCancellable* cancellable = g_cancellable_new();
        g_dbus_connection_new_for_address(address,
                                          static_cast<GDBusConnectionFlags>(
                                              G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                          nullptr, cancellable, connected, &connecting);
        const bool late = awaitWithin(context_, connectWithinMs, cancellable, connecting.done);
        g_object_unref(cancellable);
        g_free(address);
        bus_ = connecting.bus;
        if (bus_ != nullptr) return;
        if (late && g_error_matches(connecting.error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_clear_error(&connecting.error);
            error_ = kSilentBus;
        } else {
            error_ = messageOf(connecting.error);
        }
    }
    ~AnswerChannel() {
        if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
        if (bus_ != nullptr) {
            // What was sent without awaiting an answer leaves before the connection closes.
            g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
        if (info_ != nullptr) g_dbus_node_info_unref(info_);
    }
    AnswerChannel(const AnswerChannel&) = delete;
    AnswerChannel& operator=(const AnswerChannel&) = delete;

    GDBusConnection* bus() const { return bus_; }
    const std::string& error() const { return error_; }

    std::optional<PlatformError> listen(const std::string& name, Reply& reply) {
        auto owner = call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetNameOwner", g_variant_new("(s)", kKWin), "find KWin on the session bus");
        if (!owner) return owner.error();
        const gchar* unique = nullptr;
        g_variant_get(*owner, "(&s)", &unique);
        reply.kwinConnection = unique != nullptr ? unique : "";
        g_variant_unref(*owner);
        info_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable table{answered, nullptr, nullptr, {}};
        registration_ =
            g_dbus_connection_register_object(bus_, kReplyPath, info_->interfaces[0], &table, &reply, nullptr, nullptr);
        if (registration_ == 0) return failure("its answer could not be awaited");
        // Without queueing: a name another connection holds is no name of this read's.
        auto named = call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                          g_variant_new("(su)", name.c_str(), 4u), "take a name for KWin's answer");
        if (!named) return named.error();
        guint32 result = 0;
        g_variant_get(*named, "(u)", &result);
        g_variant_unref(*named);
        if (result != 1) return failure("the name for its answer is taken");
        return std::nullopt;
    }

    // Runs the context until the answer came or the time is up.
    void await(const Reply& reply) {
        bool late = false;
        GSource* timer = g_timeout_source_new(kAnswerWithinMs);
        g_source_set_callback(timer, timedOut, &late, nullptr);
        g_source_attach(timer, context_);
        while (!reply.answer && !late) g_main_context_iteration(context_, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
    }

private:
    GMainContext* context_;
    GDBusConnection* bus_ = nullptr;
    std::string error_;
    GDBusNodeInfo* info_ = nullptr;
    guint registration_ = 0;
};

// Asks KWin to unload the script without waiting for its answer: a KWin
// that did not answer in time takes the call after the ones before it, and
// so unloads a script it loaded late.
void unload(GDBusConnection* bus, const std::string& plugin) {
    g_dbus_connection_call(bus, kKWin, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                           g_variant_new("(s)", plugin.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                           nullptr);
}

// Runs the script loaded under `plugin`, and unloads it on every path.
std::optional<PlatformError> runScript(GDBusConnection* bus, const std::string& file, const std::string& plugin,
                                       AnswerChannel& channel, const Reply& reply) {
    auto loaded = call(bus, kKWin, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                       g_variant_new("(ss)", file.c_str(), plugin.c_str()), "load a script into KWin");
    if (!loaded) {
        unload(bus, plugin);
        return loaded.error();
    }
    gint32 id = -1;
    g_variant_get(*loaded, "(i)", &id);
    g_variant_unref(*loaded);
    if (id < 0) return failure("KWin did not load the script");
    std::optional<PlatformError> failed;
    // KWin 5 puts a script at "/<id>", KWin 6 at "/Scripting/Script<id>".
    for (const std::string& path : {"/" + std::to_string(id), "/Scripting/Script" + std::to_string(id)}) {
        auto ran = call(bus, kKWin, path.c_str(), "org.kde.kwin.Script", "run", nullptr, "run KWin's script");
        if (ran) {
            g_variant_unref(*ran);
            failed.reset();
            channel.await(reply);
            if (!reply.answer) failed = failure("its script did not answer in time");
            break;
        }
        failed = ran.error();
    }
    unload(bus, plugin);
    return failed;
}

}  // namespace

Expected<KWinWindowList> KWinWindowSystem::read() {
    const auto now = std::chrono::steady_clock::now();
    if (last_ && now - lastAt_ < kSharedFor) return *last_;
    if (failure_ && now - failedAt_ < kRestAfterFailure) return *failure_;
    auto list = readNow();
    failure_.reset();
    if (!list) {
        failure_ = list.error();
        failedAt_ = std::chrono::steady_clock::now();
    }
    return list;
}

Expected<KWinWindowList> KWinWindowSystem::readNow() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return failure("no session bus");
    // Each read has names of its own: two reads at once never take each other's answer.
    static std::atomic<unsigned> reads{0};
    const std::string suffix = std::to_string(::getpid()) + "_" + std::to_string(++reads);
    const std::string replyName = "org.quorvel.WindowOrder.p" + suffix;
    const std::string plugin = "quorvel_window_order_" + suffix;
    const auto script = kwinWindowsScript(replyName, kReplyPath, kReplyInterface, kReplyMethod);
    if (!script) return failure("no script");
    const PrivateScriptFile file(*script);
    if (file.path().empty()) return failure(std::string("its script could not be written: ") + std::strerror(errno));
    Reply reply;  // outlives the channel, which may still hear a late answer while it closes
    AnswerChannel channel(connectWithinMs_);
    if (channel.bus() == nullptr) return failure("no session bus (" + channel.error() + ")");
    if (auto failed = channel.listen(replyName, reply)) return *failed;
    if (auto failed = runScript(channel.bus(), file.path(), plugin, channel, reply)) return *failed;
    auto list = kwinWindows(*reply.answer, ids_);
    if (!list) return failure(list.error().localizedDescription);
    last_ = *list;
    lastAt_ = std::chrono::steady_clock::now();
    return list;
}

Expected<std::vector<X11Window>> KWinWindowSystem::windowsTopFirst() {
    auto list = read();
    if (!list) return list.error();
    return list->topFirst;
}

Expected<std::uint32_t> KWinWindowSystem::activeWindow() {
    auto list = read();
    if (!list) return list.error();
    return list->active;
}

Expected<int> KWinWindowSystem::screenHeight() {
    auto list = read();
    if (!list) return list.error();
    return list->screenHeight;
}

bool kwinOnSessionBus() {
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
    return GioSessionBus(kCallWithinMs).nameHasOwner(kKWin, kCallWithinMs);
}

}  // namespace quorvel::session
