#include "desktops/nemo/NemoScriptHost.h"

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "xdg/XdgPaths.h"

namespace quorvel::nemo {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);
// The desktop's icons are gone from the old nemo-desktop's quitting until the
// new one draws them: notice each step at once.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return done();
}

// In a session of its own the program outlives us and never gets the
// signals a terminal sends to our process group (Ctrl-C, a hang-up).
void ownSession(gpointer) { ::setsid(); }

// Starts the program detached: GLib reaps it through an intermediate child.
std::optional<PlatformError> spawn(std::vector<const char*> argv) {
    argv.push_back(nullptr);
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL);
    if (g_spawn_async(nullptr, const_cast<gchar**>(argv.data()), nullptr, flags, ownSession, nullptr, nullptr,
                      &error)) {
        return std::nullopt;
    }
    const std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return PlatformError::withMessage(std::string("Can't run ") + argv[0] + ": " + message);
}

}  // namespace

bool ProcessNemoDesktop::running() { return bus_.nameHasOwner(kNemoDesktopBusName); }

std::optional<PlatformError> ProcessNemoDesktop::stop() {
    if (auto failed = spawn({"nemo-desktop", "--quit"})) return failed;
    if (waitUntil([&] { return !running(); })) return std::nullopt;
    return PlatformError::withMessage("nemo-desktop did not quit, so its layout was left alone.");
}

std::optional<PlatformError> ProcessNemoDesktop::start() {
    if (auto failed = spawn({"nemo-desktop"})) return failed;
    if (waitUntil([&] { return running(); })) return std::nullopt;
    return PlatformError::withMessage("nemo-desktop did not start again.");
}

NemoScriptHost::NemoScriptHost(finder::Sleeper sleeper, desktops::Notice notice)
    : order_(windows_, session::WindowingEnvironment::current(), notice),
      finder_({windows_, accessibility_, metadata_, bus_, std::move(notice), sleeper, &order_}, desktop_, xdg::desktopDirectory(),
              xdg::configHome()),
      sleeper_(std::move(sleeper)) {}

std::optional<std::string> NemoScriptHost::delay(double seconds) {
    // Nemo keeps going meanwhile; nothing is held here.
    if (sleeper_) sleeper_(seconds);
    return std::nullopt;
}

}  // namespace quorvel::nemo
