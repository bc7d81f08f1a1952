#pragma once

#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel::session {

// org.freedesktop.FileManager1 on the session bus, which several file
// managers claim.
class FileManagerBus {
public:
    virtual ~FileManagerBus() = default;
    // True when the name belongs to a running process of our file manager.
    virtual bool ownsFileManagerName() = 0;
    // Asks the owner of the name to show the folder.
    virtual std::optional<PlatformError> showFolder(const std::string& folder) = 0;
};

}  // namespace quorvel::session
