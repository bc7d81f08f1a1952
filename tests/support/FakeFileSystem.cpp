/*
 * Keeps files and directories in memory and answers the file system's questions from them. Files
 * and directories are separate: writing or adding a file does not make its parent directory exist,
 * so a test adds that itself. The mutex covers the stored files, the directories and the write
 * count, not the public settings.
 */
#include "support/FakeFileSystem.h"

namespace quorvel::test {

bool FakeFileSystem::fileExists(const std::string& path) const {
    std::lock_guard lock(mutex_);
    if (files_.count(path) > 0 || directories_.count(path) > 0) return true;
    // As on a real file system, a directory is also found with a trailing "/".
    return path.size() > 1 && path.back() == '/' && directories_.count(path.substr(0, path.size() - 1)) > 0;
}

std::string FakeFileSystem::homeDirectory() const { return home; }

std::vector<std::string> FakeFileSystem::urlsForDirectory(StandardDirectory directory) const {
    // An entry set by the test wins over the scripts folder below, even when its list is empty.
    const auto found = standardDirectories.find(directory);
    if (found != standardDirectories.end()) return found->second;
    // The scripts folder is where it would be made, whether or not it exists.
    if (directory == StandardDirectory::applicationScripts && scriptsDirectory) return {*scriptsDirectory};
    return {};
}

Expected<std::string> FakeFileSystem::applicationScriptsDirectory() {
    // Counted before the outcome is known, so requests that end in an error count as well.
    ++scriptsDirectoryRequests;
    if (scriptsDirectory) addDirectory(*scriptsDirectory);  // created when missing
    return scriptsDirectory;
}

std::optional<PlatformError> FakeFileSystem::writeStringAtomically(const std::string& path, const std::string& text) {
    // A failed write leaves the old text in place and is not counted.
    if (writeFailure) return writeFailure;
    std::lock_guard lock(mutex_);
    files_[path] = text;
    ++writes_;
    return std::nullopt;
}

void FakeFileSystem::addDirectory(const std::string& path) {
    std::lock_guard lock(mutex_);
    directories_.insert(path);
}

// Puts the text in place without raising writeCount, so the count shows only writes made through
// writeStringAtomically.
void FakeFileSystem::addFile(const std::string& path, const std::string& text) {
    std::lock_guard lock(mutex_);
    files_[path] = text;
}

std::optional<std::string> FakeFileSystem::contents(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

int FakeFileSystem::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

}  // namespace quorvel::test
