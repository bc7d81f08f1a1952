// The yardstick for an alignment's end-to-end time: replacing one small file
// durably (a temporary file written and flushed, renamed over the old one,
// the folder flushed), repeated, with the median and the fastest printed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// False means some step failed. Before the rename the old target is untouched, and a leftover
// temporary is truncated by the next call. After it the new content is already in place.
bool replaceDurably(const std::string& folder, const std::string& bytes) {
    const std::string target = folder + "/target.bin";
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as failure and skips the flush. The bytes must reach the disk before
    // the rename, or the new name could outlive a crash without its content.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) return false;
    // The rename changes the folder's own entries, so the folder needs its own flush.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Usage: atomic_write FOLDER COUNT BYTES\n");
        return 2;
    }
    const std::string folder = argv[1];
    // At least one run, even when the argument isn't a number, so the median and minimum below
    // always have an element.
    const int count = std::max(1, std::atoi(argv[2]));
    const std::string bytes(static_cast<std::size_t>(std::max(1, std::atoi(argv[3]))), 'q');
    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!replaceDurably(folder, bytes)) {
            std::perror("atomic_write");
            return 1;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    // With an even count this takes the upper middle value: index 5 of 10.
    std::printf("median_us=%.1f min_us=%.1f count=%d\n", micros[micros.size() / 2], micros.front(), count);
    return 0;
}
