#pragma once

#include "desktops/session/SessionServices.h"

namespace quorvel::session {

// Folder metadata through GIO, which hands it to the metadata service (gvfsd-metadata).
class GioFolderMetadata final : public FolderMetadata {
public:
    Expected<std::optional<std::string>> get(const std::string& folder, const std::string& key) override;
    std::optional<PlatformError> set(const std::string& folder, const std::string& key,
                                     const std::string& value) override;
    std::optional<PlatformError> announceChange(const std::string& folder) override;
};

}  // namespace quorvel::session
