#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel::xdg {

// The user's home: $HOME when it is an absolute path, else the password database.
std::string homeDirectory();

// The XDG base directories. A variable that is unset, empty or relative is
// ignored and the home-relative default is used instead.
std::string configHome();  // $XDG_CONFIG_HOME or ~/.config
std::string dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::string stateHome();   // $XDG_STATE_HOME or ~/.local/state

// A user directory such as "XDG_DESKTOP_DIR": the environment variable when it
// is absolute, else its line in $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/<fallback>.
std::string userDirectory(const std::string& variable, const std::string& fallback);

// Quorvel's own places.
std::string applicationScriptsDirectory();  // <data>/quorvel/Application Scripts
std::string stateDirectory();               // <state>/quorvel
std::string desktopDirectory();             // XDG_DESKTOP_DIR or ~/Desktop

// Creates the directory and any missing parents, each new one with mode 0700.
// Directories that already exist are left as they are.
std::optional<PlatformError> createPrivateDirectories(const std::string& path);

}  // namespace quorvel::xdg
