#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel::desktops {

// org.freedesktop.FileManager1 on the session bus, which several file
// managers claim.
class FileManagerBus {
public:
    virtual ~FileManagerBus() = default;
    // True when the name belongs to a running process of our file manager.
    virtual bool ownsFileManagerName() = 0;
    // Asks the owner of the name to show the folder.
    virtual std::optional<PlatformError> showFolder(const std::string& folder) = 0;
    // Asks the program that owns its own application name ("org.Nemo") to
    // open the folder (org.freedesktop.Application.Open); the bus starts the
    // program when none runs.
    virtual std::optional<PlatformError> openInApplication(const std::string& busName, const std::string& folder) = 0;
    // An error unless the program owning the bus name answers within a couple
    // of seconds: a stopped or hung file manager would take keystrokes and
    // metadata without ever showing them.
    virtual std::optional<PlatformError> ping(const std::string& busName) = 0;
};

}  // namespace quorvel::desktops
