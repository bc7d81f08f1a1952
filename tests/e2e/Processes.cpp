/*
 * Starts child programs through posix_spawnp, collects their results, ends them, and restores
 * changed environment variables. Both ways of starting one prepare file actions and hand them to a
 * shared helper, which passes on the current environment, so variables must be set before the
 * start. One way waits for the child itself; the other leaves the caller an id to stop and reap
 * later.
 */
#include "Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace quorvel::integration {
namespace {

// Takes over the initialised actions and destroys them whether or not the start succeeds. The
// command must not be empty, as its first part names the program.
pid_t spawnWith(const std::vector<std::string>& command, posix_spawn_file_actions_t& actions) {
    std::vector<char*> argv;
    for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

}  // namespace

pid_t spawn(const std::vector<std::string>& command, const std::string& outputPath, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Must follow the opening of standard output, whose descriptor it copies.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    return spawnWith(command, actions);
}

Ran run(const std::vector<std::string>& command) {
    char outputPath[] = "/tmp/quorvel-e2e-output-XXXXXX";
    const int output = ::mkstemp(outputPath);
    if (output < 0) return {};
    ::unlink(outputPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    Ran ran;
    if (const pid_t pid = spawnWith(command, actions)) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, as does one that never started.
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::lseek(output, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) ran.out.append(buffer, static_cast<std::size_t>(n));
    ::close(output);
    return ran;
}

// Needs a positive id: kill with 0 signals the caller's whole process group.
void stopProcess(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        // Nonzero means reaped, or -1 when there is no such child to wait for.
        if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void SavedEnvironment::save(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* old = std::getenv(name);
        // An unset variable is kept as nullopt, distinct from an empty one, so restore() can unset
        // it again.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
}

void SavedEnvironment::restore() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    saved_.clear();
}

}  // namespace quorvel::integration
