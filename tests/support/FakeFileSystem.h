#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace quorvel::test {

// Files kept in memory (path → text) and a set of directories that exist.
// The test arranges the home directory, the standard directories, the scripts
// folder and whether writes fail, then reads what was written.
class FakeFileSystem : public FileSystem {
public:
    bool fileExists(const std::string& path) const override;
    std::string homeDirectory() const override;
    std::vector<std::string> urlsForDirectory(StandardDirectory directory) const override;
    Expected<std::string> applicationScriptsDirectory() override;
    std::optional<PlatformError> writeStringAtomically(const std::string& path, const std::string& text) override;

    // A directory is given without its trailing "/" and found with or without it.
    void addDirectory(const std::string& path);
    void addFile(const std::string& path, const std::string& text);
    // The file's current text, or nothing when no file is at the path.
    std::optional<std::string> contents(const std::string& path) const;
    int writeCount() const;

    // What the test arranges.
    std::string home = "/Users/tester";
    std::map<StandardDirectory, std::vector<std::string>> standardDirectories;
    Expected<std::string> scriptsDirectory = std::string("/Users/tester/Library/Application Scripts/com.quorvel.app");
    std::optional<PlatformError> writeFailure;  // every write fails with it while set
    int scriptsDirectoryRequests = 0;            // calls that create the scripts folder when missing

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::set<std::string> directories_;
    int writes_ = 0;
};

}  // namespace quorvel::test
