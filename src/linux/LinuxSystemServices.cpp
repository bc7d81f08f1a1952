/*
 * Makes random version 4 UUIDs, rings the terminal bell and looks for PNG images under a folder
 * fixed at construction. A UUID starts as sixteen random bytes, has its version and variant bits
 * stamped over them and is then written as text.
 */
#include "linux/LinuxSystemServices.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

namespace quorvel {
namespace {

void fillRandom(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from `filled`.
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled == bytes.size()) return;
    // Only when the kernel refuses: the C++ library's own source.
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
}

}  // namespace

LinuxSystemServices::LinuxSystemServices(std::string resourceFolder) : resourceFolder_(std::move(resourceFolder)) {}

std::string LinuxSystemServices::uuidString() {
    std::array<std::uint8_t, 16> bytes{};
    fillRandom(bytes);
    // The low four random bits survive: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

void LinuxSystemServices::beep() {
    std::fputs("\a", stdout);
    // Standard output may be buffered, and no newline follows to push the bell out.
    std::fflush(stdout);
}

bool LinuxSystemServices::imageExists(const std::string& name) const {
    // A slash would let the name lead into another folder.
    if (name.empty() || name.find('/') != std::string::npos) return false;
    struct stat info {};
    const std::string path = resourceFolder_ + "/" + name + ".png";
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace quorvel
