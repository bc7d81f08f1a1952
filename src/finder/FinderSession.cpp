/*
 * Guards the model with a file lock and ties its revision to what is on disk. open takes the lock
 * before the constructor loads the state; the model then lives in memory until commit, which saves
 * it only if its revision differs from the one last loaded or written. The destructor releases the
 * lock without saving, so uncommitted changes are lost. delay replaces the model, so pointers to
 * its windows do not survive it.
 */
#include "finder/FinderSession.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "xdg/XdgPaths.h"

namespace quorvel::finder {
namespace {

// Takes the lock within the time allowed; errno tells why not (EWOULDBLOCK: still held).
bool lockFile(int fd, int operation, double waitSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::clamp(waitSeconds, 0.0, 86400.0)));
    for (;;) {
        // LOCK_NB makes each try return at once, so the time limit is kept by polling every 20 ms.
        // One try is made even with a wait of zero.
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reads errno as lockFile left it, so it has to be called before anything else that can set errno.
std::string lockFailure(const std::string& lockPath, double waitSeconds) {
    if (errno == EWOULDBLOCK) {
        return "Finder is busy: another script or quorvel-finder command has held it for more than " +
               std::to_string(static_cast<long long>(waitSeconds)) + " seconds (" + lockPath + ").";
    }
    return "Could not lock " + lockPath + ": " + std::strerror(errno);
}

}  // namespace

std::chrono::nanoseconds sleepDuration(double seconds) {
    // Converting a huge count of seconds to nanoseconds overflows; no sleep is longer than this anyway.
    constexpr double kLongest = 1e9 * 60 * 60 * 24 * 365 * 100;
    // The negated comparison also catches NaN, for which seconds > 0 is false.
    if (!(seconds > 0)) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::min(seconds * 1e9, kLongest)));
}

Sleeper realSleeper() {
    return [](double seconds) { std::this_thread::sleep_for(sleepDuration(seconds)); };
}

Expected<std::unique_ptr<FinderSession>> FinderSession::open(const FinderPlaces& places, Report report,
                                                             Sleeper sleeper, Access access, double lockWaitSeconds) {
    if (auto error = xdg::createPrivateDirectories(places.stateDirectory)) return *error;
    const std::string lockPath = places.stateDirectory + "/finder.lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return PlatformError::withMessage("Could not open " + lockPath + ": " + std::strerror(errno));
    const int operation = access == Access::exclusive ? LOCK_EX : LOCK_SH;
    if (!lockFile(fd, operation, lockWaitSeconds)) {
        // Built before close, which may overwrite errno.
        const std::string reason = lockFailure(lockPath, lockWaitSeconds);
        ::close(fd);
        return PlatformError::withMessage(reason);
    }
    return std::unique_ptr<FinderSession>(new FinderSession(fd, operation, lockWaitSeconds,
                                                            FinderStateFile(places, std::move(report)), std::move(sleeper)));
}

FinderSession::FinderSession(int lockFd, int lockOperation, double lockWaitSeconds, FinderStateFile file,
                             Sleeper sleeper)
    : lockFd_(lockFd),
      lockWaitSeconds_(lockWaitSeconds),
      lockOperation_(lockOperation),
      file_(std::move(file)),
      model_(file_.load()),
      sleeper_(std::move(sleeper)),
      savedRevision_(model_.revision()) {}

FinderSession::~FinderSession() {
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
}

std::optional<std::string> FinderSession::delay(double seconds) {
    if (auto error = commit()) return error->localizedDescription;
    ::flock(lockFd_, LOCK_UN);
    if (sleeper_) sleeper_(seconds);
    if (!lockFile(lockFd_, lockOperation_, lockWaitSeconds_)) {
        return lockFailure(file_.places().stateDirectory + "/finder.lock", lockWaitSeconds_);
    }
    // Others may have saved while the lock was free, so both the model and the revision it is
    // measured against are taken anew.
    model_ = file_.load();
    savedRevision_ = model_.revision();
    return std::nullopt;
}

std::optional<PlatformError> FinderSession::commit() {
    if (model_.revision() == savedRevision_) return std::nullopt;
    if (auto error = file_.save(model_)) return error;
    // Reached only after a successful save; a failed one keeps the old number, so the next commit
    // tries again.
    savedRevision_ = model_.revision();
    return std::nullopt;
}

std::optional<PlatformError> FinderSession::reset() {
    model_ = FinderModel(file_.places().desktopFolder);
    // Matches the empty model's revision, so a commit right after the reset does not write the
    // file again.
    savedRevision_ = model_.revision();
    return file_.remove();
}

}  // namespace quorvel::finder
