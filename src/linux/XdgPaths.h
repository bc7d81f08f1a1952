#pragma once

// The XDG paths moved to src/xdg so that the Finder backends can use them
// without depending on the Linux services.
#include "xdg/XdgPaths.h"
