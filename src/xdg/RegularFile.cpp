/*
 * Reads a whole file into memory under a size limit and reports each outcome as a status with a
 * text instead of throwing one of its own. The path overload opens the file and hands the
 * descriptor to the other, which checks type and size before the first read and counts the bytes
 * again as they arrive.
 */
#include "xdg/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvel {
namespace {

// Starts from a fresh result, so bytes gathered before a failure halfway are dropped and never
// reach the caller.
RegularFileRead problem(RegularFileRead::Status status, std::string why) {
    RegularFileRead read;
    read.status = status;
    read.problem = std::move(why);
    return read;
}

std::string sizeText(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

RegularFileRead readRegularFile(int fd, std::size_t maxBytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return problem(RegularFileRead::Status::failed, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return problem(RegularFileRead::Status::notRegular, "it is not a regular file");
    // A file of exactly maxBytes is accepted; with a limit of 10, a size of 11 is refused before
    // anything is read.
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > maxBytes) {
        return problem(RegularFileRead::Status::tooLarge, "it is larger than " + sizeText(maxBytes));
    }
    RegularFileRead read;
    read.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal arrived before any data was transferred, so repeating the call loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return problem(RegularFileRead::Status::failed, std::strerror(errno));
        if (n == 0) break;
        // The file may grow while it is read.
        if (read.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return problem(RegularFileRead::Status::tooLarge, "it is larger than " + sizeText(maxBytes));
        }
        read.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    read.status = RegularFileRead::Status::ok;
    return read;
}

RegularFileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO with no writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since later library calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT) return problem(RegularFileRead::Status::missing, "there is no such file");
        return problem(RegularFileRead::Status::failed, std::strerror(error));
    }
    RegularFileRead read = readRegularFile(fd, maxBytes);
    ::close(fd);
    return read;
}

}  // namespace quorvel
