#pragma once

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

// The shared Finder, held for one script or one command: the state file is
// locked (flock on "finder.lock" beside it) from open until destruction, so
// the app's scripts and a person's commands take turns. A script's `delay`
// saves, lets go of the lock while it waits, then takes it again and reads
// the model afresh.
class FinderSession final : public ScriptHost {
public:
    enum class Access { exclusive, shared };

    static Expected<std::unique_ptr<FinderSession>> open(const FinderPlaces& places, Report report, Sleeper sleeper,
                                                         Access access = Access::exclusive);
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
    FinderSession(int lockFd, int lockOperation, FinderStateFile file, Sleeper sleeper);

    int lockFd_;
    int lockOperation_;
    FinderStateFile file_;
    FinderModel model_;
    Sleeper sleeper_;
    std::uint64_t savedRevision_;
};

}  // namespace quorvel::finder
