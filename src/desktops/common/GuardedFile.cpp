/*
 * Reads and replaces one size-limited file at a fixed path, and resolves a link to a name beside
 * it. Reading and writing both refuse a path whose last part is a link, so a caller holding one
 * can resolve it with linkTargetInFolder and build the GuardedFile on the result. No descriptor or
 * content is kept between calls: each looks at the path anew and returns its failure as a value.
 */
#include "desktops/common/GuardedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/AtomicFile.h"
#include "xdg/RegularFile.h"

namespace quorvel::desktops {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

GuardedFile::GuardedFile(std::string path, std::size_t maxBytes, std::string description)
    : path_(std::move(path)), maxBytes_(maxBytes), description_(std::move(description)) {}

PlatformError GuardedFile::failure(const std::string& what, const std::string& why) const {
    return PlatformError::withMessage("Can't " + what + " " + description_ + " " + path_ + ": " + why + ".");
}

Expected<std::optional<std::string>> GuardedFile::read() {
    // O_NONBLOCK: a FIFO with no writer would otherwise hold the open for good.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A missing file gives an empty optional, which a caller can tell from a file that exists
        // but holds no bytes.
        if (error == ENOENT) return std::optional<std::string>{};
        // With O_NOFOLLOW, open reports a link in the last part of the path as ELOOP.
        if (error == ELOOP) return failure("read", "it is a link, and a link could lead outside its folder");
        return failure("read", std::strerror(error));
    }
    RegularFileRead read = readRegularFile(fd, maxBytes_);
    ::close(fd);
    if (read.status != RegularFileRead::Status::ok) return failure("read", read.problem);
    return std::optional<std::string>(std::move(read.bytes));
}

std::optional<PlatformError> GuardedFile::write(const std::string& text) {
    if (text.size() > maxBytes_) return failure("write", "the new content is larger than it may be");
    unsigned mode = 0600;
    struct stat info {};
    // lstat describes the link itself; stat would follow it, and the link test below would never
    // match.
    if (::lstat(path_.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) return failure("write", "it is a link, and a link could lead outside its folder");
        if (!S_ISREG(info.st_mode)) return failure("write", "it is not a regular file");
        // The mask drops the file type bits and keeps the permissions with setuid, setgid and
        // sticky: 0100644 becomes 0644.
        mode = static_cast<unsigned>(info.st_mode & 07777);
    } else if (errno != ENOENT) {
        return failure("write", std::strerror(errno));
    }
    if (auto failed = writeFileAtomically(path_, text, mode)) return failure("write", failed->description);
    return std::nullopt;
}

Expected<std::string> linkTargetInFolder(const std::string& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length < 0) {
        if (errno == EINVAL) return link;  // a plain file
        return PlatformError::withMessage("Can't read the link " + link + ": " + std::strerror(errno) + ".");
    }
    // readlink adds no terminating zero, so the length bounds the string.
    const std::string named(target, static_cast<std::size_t>(length));
    const std::string folder = folderOf(link);
    // Only a name in the same folder, written bare or as a full path.
    std::string name = named;
    if (!named.empty() && named.front() == '/') {
        // Folders are compared as text. For the link /c/latest, the target /c/b.rc gives b.rc,
        // while /d/b.rc empties the name, which the check below refuses.
        if (folderOf(named) != folder) name.clear();
        else name = named.substr(named.find_last_of('/') + 1);
    }
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return PlatformError::withMessage("The link " + link + " leads outside its folder (to " + named +
                                          "), so it is left alone.");
    }
    return folder + "/" + name;
}

}  // namespace quorvel::desktops
