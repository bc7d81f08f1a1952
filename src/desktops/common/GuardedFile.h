#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace quorvel::desktops {

// A settings file of a desktop program's that a backend reads and rewrites
// (a positions file, a layout file) or one of our own beside them. It is read
// only when it is a regular file, no larger than the limit, and not a link:
// a link would lead the rewrite out of the file's folder. It is rewritten
// atomically in its folder with the mode it had, so that nothing outside the
// folder is touched and a reader never sees half a file.
class GuardedFile {
public:
    GuardedFile(std::string path, std::size_t maxBytes, std::string description);

    const std::string& path() const { return path_; }
    // The content; nothing when there is no such file.
    Expected<std::optional<std::string>> read();
    // Replaces the content, keeping the file's mode (0600 for a new file).
    std::optional<PlatformError> write(const std::string& text);

private:
    PlatformError failure(const std::string& what, const std::string& why) const;

    std::string path_;
    std::size_t maxBytes_;
    std::string description_;
};

// The file that a link in the same folder names ("icons.screen.latest.rc"
// names "icons.screen0-1280x800.rc"); an error when it leads out of the
// folder. A path that is not a link names itself.
Expected<std::string> linkTargetInFolder(const std::string& link);

}  // namespace quorvel::desktops
