#pragma once

#include <string>

#include "desktops/session/FileManagerBus.h"
#include "desktops/session/GioSessionBus.h"

namespace quorvel::session {

// The session bus through GDBus, with blocking calls, for the file manager
// whose program is named.
class GioFileManagerBus final : public FileManagerBus {
public:
    explicit GioFileManagerBus(std::string program);

    std::optional<PlatformError> unreachable() override;
    std::optional<unsigned> processOf(const std::string& busName) override;
    bool ownsFileManagerName() override;
    std::optional<PlatformError> showFolder(const std::string& folder) override;
    std::optional<PlatformError> ping(const std::string& busName) override;
    std::optional<PlatformError> openInApplication(const std::string& busName, const std::string& folder) override;
    bool nameHasOwner(const std::string& name);

private:
    std::string program_;
    GioSessionBus bus_;
};

}  // namespace quorvel::session
