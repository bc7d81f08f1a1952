#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "finder/FinderModel.h"
#include "finder/FinderStateFile.h"
#include "finder/Interpreter.h"
#include "platform/PlatformError.h"

namespace quorvel::finder {

// Waits the given seconds. The real one sleeps; tests pass one that records.
using Sleeper = std::function<void(double seconds)>;
Sleeper realSleeper();
// What the real one sleeps for: never negative, and saturated instead of
// overflowing for a huge count of seconds.
std::chrono::nanoseconds sleepDuration(double seconds);

// The shared Finder, held for one script or one command: the state file is
// locked (flock on "finder.lock" beside it) from open until destruction, so
// the app's scripts and a person's commands take turns. A script's `delay`
// saves, lets go of the lock while it waits, then takes it again and reads
// the model afresh. Taking the lock waits a bounded time.
class FinderSession final : public ScriptHost {
public:
    enum class Access { exclusive, shared };
    // How long to wait for whoever holds Finder (a long script, a command
    // stopped with Ctrl-Z) before giving up with an error that says so.
    static constexpr double kLockWaitSeconds = 10;

    static Expected<std::unique_ptr<FinderSession>> open(const FinderPlaces& places, Report report, Sleeper sleeper,
                                                         Access access = Access::exclusive,
                                                         double lockWaitSeconds = kLockWaitSeconds);
    ~FinderSession() override;
    FinderSession(const FinderSession&) = delete;
    FinderSession& operator=(const FinderSession&) = delete;

    FinderModel& finder() override { return model_; }
    std::optional<std::string> delay(double seconds) override;

    // Writes the model when it changed since it was read or last written.
    std::optional<PlatformError> commit();
    // Empties the model and removes the state file.
    std::optional<PlatformError> reset();

private:
    FinderSession(int lockFd, int lockOperation, double lockWaitSeconds, FinderStateFile file, Sleeper sleeper);

    int lockFd_;
    double lockWaitSeconds_;
    int lockOperation_;
    FinderStateFile file_;
    FinderModel model_;
    Sleeper sleeper_;
    std::uint64_t savedRevision_;
};

}  // namespace quorvel::finder
