#pragma once

#include <string>

#include "platform/LoginItemService.h"

namespace quorvel {

// The login item as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<bundle id>.desktop, which starts the program
// with the desktop front end.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    // The installed program, or the running one when it is not installed.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(std::string executablePath, std::string bundleIdentifier);

    std::optional<PlatformError> registerApp() override;
    // Removing an entry that is not there succeeds.
    std::optional<PlatformError> unregisterApp() override;

    // Where the entry goes, read afresh from the environment.
    std::string entryPath() const;
    // The entry's text.
    std::string entryText() const;
    // The path as one argument of a desktop entry's Exec key.
    static std::string quotedExecArgument(const std::string& path);
    // The running program when it is an installed one, else the installed
    // program when there is one, else the running program.
    static std::string programToStart(const std::string& running, const std::string& installed);

private:
    std::string executablePath_;
    std::string bundleIdentifier_;
};

}  // namespace quorvel
