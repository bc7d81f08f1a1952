#include "finder/FinderSession.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "xdg/XdgPaths.h"

namespace quorvel::finder {
namespace {

bool lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

Sleeper realSleeper() {
    return [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
}

Expected<std::unique_ptr<FinderSession>> FinderSession::open(const FinderPlaces& places, Report report,
                                                             Sleeper sleeper, Access access) {
    if (auto error = xdg::createPrivateDirectories(places.stateDirectory)) return *error;
    const std::string lockPath = places.stateDirectory + "/finder.lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return PlatformError::withMessage("Could not open " + lockPath + ": " + std::strerror(errno));
    const int operation = access == Access::exclusive ? LOCK_EX : LOCK_SH;
    if (!lockFile(fd, operation)) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return PlatformError::withMessage("Could not lock " + lockPath + ": " + reason);
    }
    return std::unique_ptr<FinderSession>(
        new FinderSession(fd, operation, FinderStateFile(places, std::move(report)), std::move(sleeper)));
}

FinderSession::FinderSession(int lockFd, int lockOperation, FinderStateFile file, Sleeper sleeper)
    : lockFd_(lockFd),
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
    if (!lockFile(lockFd_, lockOperation_)) return "Could not lock the Finder state again: " + std::string(std::strerror(errno));
    model_ = file_.load();
    savedRevision_ = model_.revision();
    return std::nullopt;
}

std::optional<PlatformError> FinderSession::commit() {
    if (model_.revision() == savedRevision_) return std::nullopt;
    if (auto error = file_.save(model_)) return error;
    savedRevision_ = model_.revision();
    return std::nullopt;
}

std::optional<PlatformError> FinderSession::reset() {
    model_ = FinderModel(file_.places().desktopFolder);
    savedRevision_ = model_.revision();
    return file_.remove();
}

}  // namespace quorvel::finder
