/*
 * Gives each test its own home folder under the system's temporary directory and directs HOME and
 * the XDG variables to it. SetUp notes each old value just before changing it; TearDown replays
 * those notes and then deletes the whole tree. The environment belongs to the process, so code
 * that should see the temporary home must read the variables after SetUp.
 */
#include "TempHome.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::integration {

void TempHome::SetUp() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-integration-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Symbolic links are resolved, so paths built from the root match those that other code has
    // resolved.
    root_ = std::filesystem::canonical(pattern).string();
    makeFolder("");
    const std::vector<std::pair<std::string, std::string>> variables{
        {"HOME", home()},
        {"XDG_CONFIG_HOME", path(".config")},
        {"XDG_DATA_HOME", path(".local/share")},
        {"XDG_STATE_HOME", path(".local/state")},
    };
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name.c_str());
        // An unset variable is kept as nullopt, apart from an empty one, so that TearDown unsets
        // it again and does not leave it empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // If set, these could lead a test to the user's real folders.
    for (const char* name : {"XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::unsetenv(name);
    }
}

void TempHome::TearDown() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::error_code ignored;
    // A test may have taken rights away from a folder. They are given back as the folder is
    // visited, before the iterator steps into it, so that remove_all can empty it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
        if (entry.is_directory(ignored)) std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                                                      std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

std::string TempHome::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
    return path(relative);
}

std::string TempHome::makeFile(const std::string& relative, const std::string& content) const {
    const std::string file = path(relative);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string TempHome::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

unsigned TempHome::modeOf(const std::string& path) {
    struct stat info {};
    // Zero also stands for a path that cannot be examined, so a missing file fails a comparison
    // with 0600.
    if (::stat(path.c_str(), &info) != 0) return 0;
    // The mask drops the file type: a regular file's 0100600 becomes 0600.
    return info.st_mode & 07777;
}

}  // namespace quorvel::integration
