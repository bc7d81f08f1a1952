/*
 * Turns a folder's path and identity into bytes and back, and counts the accesses open on each
 * path. Creating a bookmark stats the path and encodes what it finds; resolving decodes the bytes,
 * stats the stored path again and compares the identities. The access counts are separate from the
 * bookmarks and are the only shared state, guarded by the mutex, while encoding and decoding touch
 * no members.
 */
#include "linux/LinuxBookmarks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux/AtomicFile.h"

namespace quorvel {
namespace {

constexpr std::uint8_t kMagic[4] = {'Q', 'V', 'B', 'M'};
constexpr std::uint8_t kVersion = 1;
// Magic, version, device, inode and path length, 25 bytes in all; decode's offsets 5, 13 and 21
// follow from these sizes and must change with them.
constexpr std::size_t kHeaderSize = 4 + 1 + 8 + 8 + 4;
constexpr std::size_t kMaximumPath = 4096;

PlatformError bookmarkError(const std::string& shortText, const std::string& detail) {
    return PlatformError{shortText, "LinuxBookmarks: " + shortText + " " + detail};
}

void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    // Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getNumber(const std::vector<std::uint8_t>& in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    // Widened before the shift, since a byte promotes only to int and shifts up to 56 would
    // overflow it. The caller must have checked that the bytes exist.
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
    return value;
}

}  // namespace

std::vector<std::uint8_t> LinuxBookmarks::encode(const Contents& contents) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    putNumber(out, contents.device, 8);
    putNumber(out, contents.inode, 8);
    putNumber(out, contents.path.size(), 4);
    out.insert(out.end(), contents.path.begin(), contents.path.end());
    return out;
}

Expected<LinuxBookmarks::Contents> LinuxBookmarks::decode(const std::vector<std::uint8_t>& data) {
    // The size is tested first, so the magic comparison and the fixed offsets below stay inside
    // the data.
    if (data.size() < kHeaderSize || !std::equal(std::begin(kMagic), std::end(kMagic), data.begin())) {
        return bookmarkError("The data is not a bookmark.", "(" + std::to_string(data.size()) + " bytes)");
    }
    if (data[4] != kVersion) {
        return bookmarkError("The bookmark was made by another version.",
                             "(format version " + std::to_string(data[4]) + ")");
    }
    Contents contents;
    contents.device = getNumber(data, 5, 8);
    contents.inode = getNumber(data, 13, 8);
    const std::uint64_t length = getNumber(data, 21, 4);
    // The length must match the remaining bytes exactly: "/tmp" makes 29 bytes, and 29 - 25 is 4.
    // Refusing zero also keeps front() below valid.
    if (length == 0 || length > kMaximumPath || data.size() - kHeaderSize != length) {
        return bookmarkError("The bookmark is damaged.", "(path length " + std::to_string(length) + " in " +
                                                             std::to_string(data.size()) + " bytes)");
    }
    contents.path.assign(data.begin() + kHeaderSize, data.end());
    // A NUL inside the path would end it early in stat, which would then look at a shorter path
    // than the one stored.
    if (contents.path.front() != '/' || contents.path.find('\0') != std::string::npos) {
        return bookmarkError("The bookmark is damaged.", "(not an absolute path)");
    }
    return contents;
}

Expected<std::vector<std::uint8_t>> LinuxBookmarks::createBookmark(const std::string& path, std::uint64_t) {
    struct stat info {};
    // The same length limit as in decode, so a path too long to be read back is refused here.
    if (path.empty() || path.front() != '/' || path.size() > kMaximumPath) {
        return bookmarkError("The bookmark could not be created.", "for the path \"" + path + "\"");
    }
    if (::stat(path.c_str(), &info) != 0) {
        // Saved at once, because building the message may itself change errno.
        const int error = errno;
        return bookmarkError("The bookmark could not be created.",
                             "for " + path + ": " + errnoText(error) + " (errno " + std::to_string(error) + ")");
    }
    return encode({path, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
}

Expected<ResolvedBookmark> LinuxBookmarks::resolveBookmark(const std::vector<std::uint8_t>& data, std::uint64_t) {
    auto decoded = decode(data);
    if (!decoded) return decoded.error();
    const Contents& contents = *decoded;
    struct stat info {};
    if (::stat(contents.path.c_str(), &info) != 0) {
        const int error = errno;
        return bookmarkError("The folder could not be found.", contents.path + ": " + errnoText(error) +
                                                                    " (errno " + std::to_string(error) + ")");
    }
    const bool sameIdentity = static_cast<std::uint64_t>(info.st_dev) == contents.device &&
                              static_cast<std::uint64_t>(info.st_ino) == contents.inode;
    // A changed identity is not an error: the path is still returned, marked stale.
    return ResolvedBookmark{contents.path, !sameIdentity};
}

bool LinuxBookmarks::startAccessingSecurityScopedResource(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // A folder needs search permission as well as read, to reach the entries it lists.
    const int wanted = S_ISDIR(info.st_mode) ? (R_OK | X_OK) : R_OK;
    if (::access(path.c_str(), wanted) != 0) return false;
    std::lock_guard lock(mutex_);
    // Counted only after the checks pass, so a failed start needs no stop. The key is the exact
    // text: "/a" and "/a/" count apart.
    ++open_[path];
    return true;
}

void LinuxBookmarks::stopAccessingSecurityScopedResource(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(path);
    // A stop without a start is tallied here and never drives a count below zero.
    if (found == open_.end() || found->second == 0) {
        ++unbalancedStops_;
        return;
    }
    // Two starts need two stops; the last one removes the entry, so the map holds just the paths
    // still open.
    if (--found->second == 0) open_.erase(found);
}

int LinuxBookmarks::openAccesses(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(path);
    return found == open_.end() ? 0 : found->second;
}

int LinuxBookmarks::unbalancedStops() const {
    std::lock_guard lock(mutex_);
    return unbalancedStops_;
}

}  // namespace quorvel
