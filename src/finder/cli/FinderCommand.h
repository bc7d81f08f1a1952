#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "finder/FinderSession.h"
#include "finder/FinderStateFile.h"
#include "finder/Interpreter.h"

namespace quorvel::finder {

struct CommandEnvironment {
    FinderPlaces places;
    Sleeper sleeper = realSleeper();
    // For `run`: a real desktop's Finder, or nothing for the stand-in.
    std::function<ScriptHostFactory()> chooseScriptHost = {};
    // Set when a real desktop was asked for: the stand-in's own commands then refuse with it.
    std::string onlyRun = {};
};

// `quorvel-finder` with its arguments (without the program name): answers the
// exit status, 0 on success, 1 when the command failed, 2 for a usage error.
// Results go to `out`, messages to `err`.
int runFinderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const CommandEnvironment& environment);

}  // namespace quorvel::finder
