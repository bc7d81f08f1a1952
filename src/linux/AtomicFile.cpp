/*
 * Replaces a file so that a reader opening it finds either the old text or the new: the bytes go
 * to a temporary file in the same folder, which is then renamed over the target. A write cut short
 * can leave its temporary behind; removeStaleTemporaries finds such files by the name pattern that
 * writeFileAtomically uses. fileAlreadyHolds compares bytes, owner and mode with what is wanted.
 */
#include "linux/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "xdg/RegularFile.h"

namespace quorvel {
namespace {

// "a.json" gives ".", "/a.json" gives "/" and "/x/a.json" gives "/x".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

PlatformError failure(const std::string& what, const std::string& path, int error) {
    PlatformError result;
    result.localizedDescription = "The file \u201C" + path + "\u201D could not be saved.";
    result.description = what + " " + path + ": " + errnoText(error) + " (errno " + std::to_string(error) + ")";
    return result;
}

// "/x/a.json" gives ".a.json.". Without a slash, npos + 1 wraps to 0 and the whole path is the
// name.
std::string temporaryPrefix(const std::string& path) { return "." + path.substr(path.find_last_of('/') + 1) + "."; }

// The six characters mkostemp puts in place of "XXXXXX".
bool isTemporaryName(const std::string& name, const std::string& prefix) {
    // For the prefix ".a.json." (8 characters) only names of 14 characters pass, so a temporary of
    // "a.json.bak" is not mistaken for one of "a.json".
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

}  // namespace

int removeStaleTemporaries(const std::string& path) {
    // A younger temporary may belong to a write still in progress: at 59 seconds it is spared, at
    // 60 it may go.
    constexpr std::time_t kStaleAfterSeconds = 60;
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    // On success the listing owns the descriptor, and closedir closes it; until then it also
    // serves the calls relative to the folder below.
    DIR* listing = ::fdopendir(dir);
    if (listing == nullptr) {
        ::close(dir);
        return 0;
    }
    const std::string prefix = temporaryPrefix(path);
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name, prefix)) continue;
        struct stat info {};
        // Never follows a link, and leaves alone what is not a plain file of ours.
        if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || now - info.st_mtime < kStaleAfterSeconds) {
            continue;
        }
        if (::unlinkat(dir, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

std::string errnoText(int error) { return std::strerror(error); }

bool fileAlreadyHolds(const std::string& path, const std::string& bytes, unsigned mode) {
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO without a writer
    // from blocking the call.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // The mode must match exactly: the same bytes under 0644 do not count when 0600 is wanted.
    const bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) == mode;
    // Only a regular file no larger than the text is read.
    const RegularFileRead read = ours ? readRegularFile(fd, bytes.size()) : RegularFileRead{};
    ::close(fd);
    return read.status == RegularFileRead::Status::ok && read.bytes == bytes;
}

std::optional<PlatformError> writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode,
                                                 Durability durability) {
    const bool flush = durability == Durability::flushedToDisk;
    // Placed beside the target because rename cannot move a file across file systems.
    std::string temporary = folderOf(path) + "/" + temporaryPrefix(path) + "XXXXXX";
    // mkostemp writes the chosen name into this string, so the later unlink and rename use the
    // real one.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure("Could not create a temporary file for", path, errno);

    auto abandon = [&](const char* what) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(what, path, error);
    };
    // Set explicitly because mkostemp creates the file as 0600; fchmod is not subject to the
    // umask.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return abandon("Could not set the mode of");
    std::size_t written = 0;
    while (written < bytes.size()) {
        // A write may take only part: if 4 of 10 bytes went out, the next round starts at offset 4
        // with 6 left.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("Could not write");
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, or a power loss could leave the final name on incomplete
    // contents.
    if (flush && ::fsync(fd) != 0) return abandon("Could not flush");
    // Does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure("Could not close", path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure("Could not replace", path, error);
    }
    // The rename itself lasts only once the folder is on disk too.
    if (!flush) return std::nullopt;
    // The file is already replaced by now, so a folder that cannot be opened or flushed is not
    // reported as a failed save.
    if (const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

}  // namespace quorvel
