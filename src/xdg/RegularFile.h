#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

// What reading a file we keep (preferences, Finder state, a script) found.
// The file is opened without blocking and read only when it is a regular file
// no larger than the limit, so a FIFO, a device such as /dev/zero or a huge
// file can neither hang nor flood the reader.
struct RegularFileRead {
    enum class Status { ok, missing, notRegular, tooLarge, failed };
    Status status = Status::failed;
    std::string bytes;    // the content, when ok
    std::string problem;  // why not, for a message: "it is not a regular file"...
};

RegularFileRead readRegularFile(const std::string& path, std::size_t maxBytes);

// The same for a descriptor already opened (O_NONBLOCK recommended); it is not closed.
RegularFileRead readRegularFile(int fd, std::size_t maxBytes);

}  // namespace quorvel
