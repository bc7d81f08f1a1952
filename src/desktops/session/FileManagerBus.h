#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel::session {

// The session bus as a file manager is found on it: the process behind its
// own name, and org.freedesktop.FileManager1, which several file managers
// claim.
class FileManagerBus {
public:
    virtual ~FileManagerBus() = default;
    // Why the session bus can't be reached; nothing when it can. Without it no
    // program's windows can be told apart, which is not the same as none open.
    virtual std::optional<PlatformError> unreachable() { return std::nullopt; }
    // The process that owns the name; nothing when the name has no owner.
    virtual std::optional<unsigned> processOf(const std::string& busName) = 0;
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

}  // namespace quorvel::session
