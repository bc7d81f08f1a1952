// Any bytes as a stored folder bookmark: the decoder must refuse or accept
// without crashing, and what it accepts is exactly what encoding it writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "linux/LinuxBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto decoded = quorvel::LinuxBookmarks::decode(bytes);
    if (!decoded) {
        if (decoded.error().localizedDescription.empty()) std::abort();
        return 0;
    }
    if (decoded->path.empty() || decoded->path.front() != '/') std::abort();
    if (quorvel::LinuxBookmarks::encode(*decoded) != bytes) std::abort();
    return 0;
}
