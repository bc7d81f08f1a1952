#pragma once

#include "finder/FinderStateFile.h"
#include "xdg/XdgPaths.h"

namespace quorvel {

// The stand-in's places for this user: state in $XDG_STATE_HOME/quorvel, the
// desktop at XDG_DESKTOP_DIR (or ~/Desktop). Read afresh on every call.
inline finder::FinderPlaces finderPlaces() { return {xdg::stateDirectory(), xdg::desktopDirectory()}; }

}  // namespace quorvel
