#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "finder/ScriptError.h"
#include "platform/PlatformError.h"

namespace quorvel::finder {

class FinderDictionary;

// What a running script reaches: Finder, and time.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Whatever stands behind "Finder"; a host may answer a derived type.
    virtual FinderDictionary& finder() = 0;
    // Waits the given seconds ("delay"). A host may let others use Finder
    // meanwhile, so Finder can have changed when this returns. Answers an
    // error message when Finder could not be kept meanwhile.
    virtual std::optional<std::string> delay(double seconds) = 0;
};

// Opens a host for one script, over a real desktop's programs.
using ScriptHostFactory = std::function<Expected<std::unique_ptr<ScriptHost>>()>;

struct ScriptOutcome {
    // The returned value as text; nothing when the script returned nothing or
    // a value that is no text, number or boolean.
    std::optional<std::string> result;
    // Set when a syntax error stopped it, or a runtime error outside `try`.
    std::optional<ScriptError> error;
};

struct RunLimits {
    std::uint64_t maxSteps = 0;  // statements run before the script is stopped; 0 for no limit
    double maxDelaySeconds = 0;  // the longest one `delay` may wait; 0 for no limit
};

// The bounds of a script run by the app or by quorvel-finder run: far above
// what our scripts need (a few hundred statements, delays of seconds), so
// that only a runaway script meets them.
inline constexpr RunLimits kBoundedRun{10'000'000, 3600};

// Parses and runs one script against the host's Finder.
ScriptOutcome runScript(std::string_view source, ScriptHost& host, RunLimits limits = {});

}  // namespace quorvel::finder
