#pragma once

#include "platform/FileSystem.h"

namespace quorvel {

// The file manager on Linux: the XDG user directories stand for the standard
// ones, and the Application Scripts folder lives under $XDG_DATA_HOME.
// Every location is read afresh from the environment on each call.
class LinuxFileSystem final : public FileSystem {
public:
    bool fileExists(const std::string& path) const override;
    std::string homeDirectory() const override;
    std::vector<std::string> urlsForDirectory(StandardDirectory directory) const override;
    // Created with mode 0700 (and any missing parents) when missing.
    Expected<std::string> applicationScriptsDirectory() override;
    // UTF-8, replaced atomically, mode 0600; left alone when it already holds
    // the text. Not flushed to disk: it holds scripts, written before each run.
    std::optional<PlatformError> writeStringAtomically(const std::string& path, const std::string& text) override;
};

}  // namespace quorvel
