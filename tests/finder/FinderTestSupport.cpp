/*
 * Gives each test a throwaway home and takes it away again. SetUp creates the folder and points
 * the environment into it while noting the old values, which TearDown restores before deleting the
 * tree. The path helpers build on the root, so they are of use only after SetUp.
 */
#include "FinderTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace quorvel::finder::test {
namespace {

// Kinds are MIME descriptions in the user's language, and the tests expect
// English ones: set the language before Qt first reads it.
[[maybe_unused]] const bool kEnglishDescriptions = [] {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("LANGUAGE", "C", 1);
    // The value itself is unused; it makes the calls above run during static initialization,
    // before main.
    return true;
}();

}  // namespace

void TempHome::SetUp() {
    // mkdtemp writes the chosen name over the X characters, so the string must be modifiable.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-finder-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Links in the temporary path are resolved here, so that paths built by tests equal the real
    // paths Finder windows report.
    root_ = std::filesystem::canonical(pattern).string();
    makeFolder("home/Desktop");
    const std::vector<std::pair<std::string, std::string>> variables{
        {"HOME", path("home")},
        {"XDG_STATE_HOME", path("home/.local/state")},
        {"XDG_DATA_HOME", path("home/.local/share")},
        {"XDG_CONFIG_HOME", path("home/.config")},
        {"XDG_DESKTOP_DIR", desktop()},
    };
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv can invalidate the pointer; an unset variable is
        // kept as nullopt, apart from an empty one.
        savedEnvironment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void TempHome::TearDown() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    // Failed cleanup is ignored and does not fail the test.
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::string TempHome::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
    return path(relative);
}

std::string TempHome::makeFile(const std::string& relative, const std::string& content,
                               std::optional<int> secondsAgo) const {
    const std::string file = path(relative);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The stream closes within this statement; a later write would undo the modification time set
    // next.
    std::ofstream(file, std::ios::binary) << content;
    if (secondsAgo) setModificationTime(file, *secondsAgo);
    return file;
}

void TempHome::setModificationTime(const std::string& absolute, int secondsAgo) const {
    const timespec times[2] = {{std::time(nullptr) - secondsAgo, 0}, {std::time(nullptr) - secondsAgo, 0}};
    ::utimensat(AT_FDCWD, absolute.c_str(), times, 0);
}

// The state folder lies below the XDG_STATE_HOME that SetUp sets.
FinderPlaces TempHome::places() const { return {path("home/.local/state/quorvel"), desktop()}; }

std::string TempHome::scriptsFolder() const { return path("home/.local/share/quorvel/Application Scripts"); }

std::vector<std::string> namesOf(const std::vector<IconPosition>& icons) {
    std::vector<std::string> names;
    for (const IconPosition& icon : icons) names.push_back(icon.name);
    return names;
}

// statx can succeed without a birth time, so the mask must be checked too.
bool recordsBirthTime(const std::string& path) {
    struct statx info {};
    return ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME) != 0;
}

}  // namespace quorvel::finder::test
