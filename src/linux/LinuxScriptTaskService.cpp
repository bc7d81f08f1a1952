#include "linux/LinuxScriptTaskService.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "finder/Interpreter.h"
#include "linux/FinderPlaces.h"
#include "xdg/RegularFile.h"

namespace quorvel {

// The worker threads of one service and its tasks. A run goes to a thread
// that is waiting for work, or to a new one when all are busy, so runs never
// wait for each other; a thread that finds no work waits for the next run,
// and only a few wait at once. Threads share their state with the service,
// so one that drops the last owner (a completion holding the task) goes on
// safely: it is then let go, and the others are joined.
class LinuxScriptTaskService::Workers {
public:
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    explicit Workers(ThreadStarter startThread) : startThread_(std::move(startThread)) {
        if (!startThread_) startThread_ = [](std::function<void()> body) { return std::thread(std::move(body)); };
    }

    ~Workers() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            threads = std::move(state_->threads);
        }
        state_->wake.notify_all();
        for (std::thread& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();
            } else if (thread.joinable()) {
                thread.join();
            }
        }
    }

    // Throws (std::system_error) when a thread is needed and cannot be made;
    // the run is then not taken, and the job is let go here.
    void start(std::function<void()> job) {
        std::unique_lock lock(state_->mutex);
        joinFinished(lock);
        state_->jobs.push_back(std::move(job));
        if (state_->waiting >= state_->jobs.size()) {
            lock.unlock();
            state_->wake.notify_one();
            return;
        }
        try {
            state_->threads.push_back(startThread_([state = state_] { work(*state); }));
        } catch (...) {
            state_->jobs.pop_back();
            throw;
        }
    }

private:
    // Threads that find no work beyond this many waiting end.
    static constexpr std::size_t kMostWaiting = 2;

    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        std::size_t waiting = 0;
        bool stopping = false;
        std::vector<std::thread> threads;
        std::vector<std::thread::id> finished;
    };

    static void work(State& state) {
        std::unique_lock lock(state.mutex);
        for (;;) {
            if (state.jobs.empty()) {
                if (state.stopping || state.waiting >= kMostWaiting) break;
                ++state.waiting;
                state.wake.wait(lock, [&] { return state.stopping || !state.jobs.empty(); });
                --state.waiting;
                continue;
            }
            std::function<void()> job = std::move(state.jobs.front());
            state.jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what the run held goes before the next run
            lock.lock();
        }
        state.finished.push_back(std::this_thread::get_id());
    }

    // Joins the threads that ended: they are past their last use of the state.
    void joinFinished(std::unique_lock<std::mutex>& lock) {
        if (state_->finished.empty()) return;
        std::vector<std::thread> ended;
        auto& threads = state_->threads;
        for (const std::thread::id id : std::exchange(state_->finished, {})) {
            const auto it = std::find_if(threads.begin(), threads.end(), [&](const std::thread& t) { return t.get_id() == id; });
            if (it == threads.end()) continue;
            ended.push_back(std::move(*it));
            threads.erase(it);
        }
        lock.unlock();
        for (std::thread& thread : ended) thread.join();
        lock.lock();
    }

    ThreadStarter startThread_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

namespace {

// Our scripts are a few kilobytes.
constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

std::string errnoText() { return std::strerror(errno); }

Expected<std::string> realDirectory(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return PlatformError::withMessage("The Application Scripts folder " + path + " is not available: " + errnoText());
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// The path of the file behind an open descriptor, as the kernel resolved it.
std::optional<std::string> openedPath(int fd) {
    char buffer[PATH_MAX + 1];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), buffer, PATH_MAX);
    if (length <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Reads the script file when it lies inside the scripts folder once every
// "..", symbolic link and bind of the path has been resolved.
Expected<std::string> readScriptInside(const std::string& scriptPath, const std::string& scriptsDirectory) {
    const auto folder = realDirectory(scriptsDirectory);
    if (!folder) return folder.error();
    // Without O_NONBLOCK a FIFO placed there would stop the main thread until a writer came.
    const int fd = ::open(scriptPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return PlatformError::withMessage("The script file " + scriptPath + " can't be opened: " + errnoText());
    std::string text;
    std::optional<PlatformError> error;
    std::optional<std::string> actual = openedPath(fd);
    if (!actual) {
        if (char* resolved = ::realpath(scriptPath.c_str(), nullptr)) {
            actual = resolved;
            std::free(resolved);
        }
    }
    const std::string prefix = *folder == "/" ? "/" : *folder + "/";
    if (!actual || actual->compare(0, prefix.size(), prefix) != 0) {
        error = PlatformError::withMessage("The script file " + scriptPath +
                                           " is not inside the Application Scripts folder " + *folder +
                                           "; only scripts there may run.");
    } else {
        RegularFileRead read = readRegularFile(fd, kMaxScriptBytes);
        if (read.status == RegularFileRead::Status::ok) {
            text = std::move(read.bytes);
        } else if (read.status == RegularFileRead::Status::notRegular) {
            error = PlatformError::withMessage("The script file " + scriptPath + " is not a regular file.");
        } else {
            error = PlatformError::withMessage("The script file " + scriptPath + " can't be read: " + read.problem);
        }
    }
    ::close(fd);
    if (error) return *error;
    return text;
}

// A script that stopped: the user is told the reason, and the line it
// stopped on goes to the log only, since it names a line of a script the
// user never sees.
PlatformError scriptFailure(const finder::ScriptError& failure, const finder::Report& report) {
    const std::string full = failure.describe();
    if (report) report("\u274C The script stopped: " + full);
    return PlatformError{failure.message, full};
}

}  // namespace

class LinuxScriptTaskService::Task final : public ScriptTask {
public:
    Task(std::string source, std::shared_ptr<const Options> options, std::shared_ptr<Workers> workers)
        : source_(std::move(source)), options_(std::move(options)), workers_(std::move(workers)) {}

    void execute(Completion completion) noexcept override {
        // The job gets a copy: when no thread can be had the job is let go
        // inside start, and this one reports the failure, once.
        try {
            workers_->start(job(completion));
        } catch (const std::exception& failure) {
            completion(std::nullopt,
                       PlatformError::withMessage(std::string("The script could not be started: ") + failure.what()));
        }
    }

private:
    std::function<void()> job(Completion completion) const {
        return [source = source_, options = options_, completion = std::move(completion)] {
            std::optional<std::string> result;
            std::optional<PlatformError> error;
            if (options->openHost) {
                auto host = options->openHost();
                if (!host) {
                    error = host.error();
                } else if (const finder::ScriptOutcome outcome = finder::runScript(source, **host); outcome.error) {
                    error = scriptFailure(*outcome.error, options->report);
                } else {
                    result = outcome.result;
                }
            } else {
                finder::Report report = options->report;
                if (!report) report = [](const std::string& message) { std::cerr << message << std::endl; };
                auto session = finder::FinderSession::open(options->places, report, options->sleeper);
                if (!session) {
                    error = session.error();
                } else {
                    const finder::ScriptOutcome outcome = finder::runScript(source, **session, finder::kBoundedRun);
                    // What ran before an error stays done, as in Finder.
                    const auto saved = (*session)->commit();
                    if (outcome.error) {
                        error = scriptFailure(*outcome.error, options->report);
                    } else if (saved) {
                        error = *saved;
                    } else {
                        result = outcome.result;
                    }
                }
            }
            if (completion) completion(std::move(result), std::move(error));
        };
    }

    std::string source_;
    std::shared_ptr<const Options> options_;
    std::shared_ptr<Workers> workers_;
};

LinuxScriptTaskService::Options LinuxScriptTaskService::defaultOptions() {
    Options options;
    options.scriptsDirectory = xdg::applicationScriptsDirectory();
    options.places = finderPlaces();
    return options;
}

LinuxScriptTaskService::LinuxScriptTaskService(Options options)
    : options_(std::make_shared<const Options>(std::move(options))),
      workers_(std::make_shared<Workers>(options_->startThread)) {}

LinuxScriptTaskService::~LinuxScriptTaskService() = default;

Expected<std::shared_ptr<ScriptTask>> LinuxScriptTaskService::createTask(const std::string& scriptPath) {
    auto source = readScriptInside(scriptPath, options_->scriptsDirectory);
    if (!source) return source.error();
    return std::shared_ptr<ScriptTask>(std::make_shared<Task>(std::move(*source), options_, workers_));
}

}  // namespace quorvel
