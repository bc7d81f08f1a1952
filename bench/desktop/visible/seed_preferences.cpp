// Writes the preferences of a user who went through the setup (the scripts
// folder granted) and sorts by the given criterion, into the defaults file of
// $XDG_CONFIG_HOME, so that a quorvel started afterwards registers its hot key
// and aligns at once.
//   seed_preferences SORT_TYPE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "linux/LinuxBookmarks.h"
#include "linux/PlistDefaultsStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_preferences name|kind|size|...\n");
        return 2;
    }
    using namespace quorvel;
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string scripts = (data != nullptr ? std::string(data) : std::string(std::getenv("HOME")) + "/.local/share") +
                                "/quorvel/Application Scripts";
    std::filesystem::create_directories(scripts);
    auto bookmark = LinuxBookmarks().createBookmark(scripts, 0);
    if (!bookmark) return 1;
    PlistDefaultsStore defaults(PlistDefaultsStore::defaultPath(), nullptr);
    defaults.setObject(DefaultsValue(*bookmark), "scriptsFolderBookmark");
    defaults.setBool(false, "autoAlignOnFolderOpen");
    defaults.setObject(DefaultsValue(std::string(argv[1])), "sortType");
    return 0;
}
