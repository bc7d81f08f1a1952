/*
 * Runs a helper program that prints window activations and feeds them to the history. One call
 * starts the helper, then a detached thread reads its output line by line, parses each line and
 * notes the window as active or inactive. That thread keeps a reference to the history, which must
 * therefore outlive it.
 */
#include "desktops/session/ActivationWatcher.h"

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace quorvel::session {
namespace {

constexpr const char* kFollower = "quorvel-atspi-activations";

// Tries this program's own folder, then the one above: for /opt/x/bin/app that is /opt/x/bin, then
// /opt/x. Otherwise the bare name is returned, which leaves the spawn to search PATH.
std::string besideThisProgram() {
    char self[PATH_MAX] = {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return kFollower;
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.find_last_of('/'));
    for (const std::string& candidate :
         {folder + "/" + kFollower, folder.substr(0, folder.find_last_of('/')) + "/" + kFollower}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return kFollower;
}

}  // namespace

// "-42<tab>Notes" has its tab at index 3, so the digits are the two characters after the minus,
// and the result is process 42, "Notes", inactive. Later tabs stay in the title.
std::optional<Activation> parseActivation(const std::string& line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return std::nullopt;
    const bool left = line[0] == '-';
    const std::string digits = line.substr(left ? 1 : 0, tab - (left ? 1 : 0));
    // Nine digits at most keep the number below the limit of a 32-bit unsigned, so the cast loses
    // nothing.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
        return std::nullopt;
    }
    std::string title = line.substr(tab + 1);
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return Activation{static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10)), std::move(title), !left};
}

std::optional<std::string> followActivations(ActivationHistory& history) {
    static std::mutex lock;
    static bool started = false;
    std::lock_guard guard(lock);
    if (started) return std::nullopt;
    std::string program = besideThisProgram();
    char deactivations[] = "--deactivations";
    char* argv[] = {program.data(), deactivations, nullptr};
    GPid pid = 0;
    gint out = -1;
    GError* failure = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid, nullptr, &out,
                                  nullptr, &failure)) {
        std::string why = failure != nullptr ? failure->message : "unknown error";
        g_clear_error(&failure);
        return "Can't follow which window becomes active (" + program + "): " + why;
    }
    // Set only after a successful spawn, so a later call may try again after a failure.
    started = true;
    // The follower ends with this process (with the thread that started it:
    // call this from the main thread); its lines are read until then.
    std::thread([out, pid, &history] {
        FILE* lines = ::fdopen(out, "r");
        if (lines == nullptr) return;
        char* line = nullptr;
        std::size_t size = 0;
        while (::getline(&line, &size, lines) > 0) {
            const auto activation = parseActivation(line);
            if (activation && activation->active) history.noteActive(activation->processId, activation->title);
            if (activation && !activation->active) history.noteInactive(activation->processId, activation->title);
        }
        // getline reuses one buffer for all lines, so it is freed once, after the output ends. The
        // child is then waited for, as the spawn flag leaves reaping to this code.
        std::free(line);
        std::fclose(lines);
        ::waitpid(pid, nullptr, 0);
    }).detach();
    return std::nullopt;
}

}  // namespace quorvel::session
