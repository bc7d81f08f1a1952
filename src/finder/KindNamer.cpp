#include "finder/KindNamer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace quorvel::finder {
namespace {

bool isAscii(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

KindNamer::KindNamer(int folderFd, std::string folder, std::shared_ptr<const NameGlobs> globs)
    : folderFd_(folderFd), folder_(std::move(folder)), globs_(std::move(globs)) {}

std::optional<KindNamer::Kind> KindNamer::kindOf(const char* name, unsigned char direntType) {
    // readdir tells folders and plain files apart; only links and file
    // systems that don't say need a look at the entry itself.
    bool isRegular = direntType == DT_REG;
    if (direntType == DT_DIR) return Kind{"Folder", true};
    if (direntType == DT_LNK || direntType == DT_UNKNOWN) {
        struct statx info {};
        if (::statx(folderFd_, name, AT_STATX_DONT_SYNC, STATX_TYPE, &info) != 0 &&
            ::statx(folderFd_, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE, &info) != 0) {
            return std::nullopt;
        }
        if (S_ISDIR(info.stx_mode)) return Kind{"Folder", true};
        isRegular = S_ISREG(info.stx_mode);
    }
    QMimeType type = typeByName(name);
    if (type.isDefault()) type = typeByContent(name, isRegular);
    return Kind{describe(type), false};
}

QMimeType KindNamer::typeByName(const char* name) {
    const std::string_view text(name);
    // Unicode case folding and the unusual patterns are Qt's to judge.
    if (!isAscii(text) || globs_->mightMatch(text)) {
        return database_.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension);
    }
    // Only "*.ext" patterns can match: the answer depends on the suffix from
    // the first dot alone (case kept, for the case-sensitive ones).
    const auto dot = text.find('.');
    const std::string suffix(dot == std::string_view::npos ? std::string_view() : text.substr(dot));
    auto [it, isNew] = typeBySuffix_.try_emplace(suffix);
    if (isNew) it->second = database_.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension);
    return it->second;
}

QMimeType KindNamer::typeByContent(const char* name, bool isRegular) {
    // FIFOs, sockets, devices, dangling links and unreadable files: Qt
    // names those from the entry's type without opening it.
    if (!isRegular || !readPeek(name)) {
        return database_.mimeTypeForFile(QString::fromUtf8(folder_ + "/" + name), QMimeDatabase::MatchContent);
    }
    // Alike files (empty, zero-filled, one program's headers) are judged once.
    if (const auto known = typeByPeek_.find(std::string_view(peek_)); known != typeByPeek_.end()) {
        return known->second;
    }
    const auto size = static_cast<qsizetype>(peek_.size());
    QMimeType type = database_.mimeTypeForData(QByteArray::fromRawData(peek_.data(), size));
    if (peekMemoBytes_ + peek_.size() <= kContentMemoBytes) {
        peekMemoBytes_ += peek_.size();
        typeByPeek_.emplace(peek_, type);
    }
    return type;
}

bool KindNamer::readPeek(const char* name) {
    // O_NONBLOCK: should the entry have become a FIFO since readdir, opening
    // it must not wait for a writer.
    const int fd = ::openat(folderFd_, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool isRead = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    peek_.resize(kContentPeekBytes);
    std::size_t filled = 0;
    while (isRead && filled < kContentPeekBytes) {
        const ssize_t got = ::read(fd, peek_.data() + filled, kContentPeekBytes - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            isRead = got == 0;
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    peek_.resize(filled);
    return isRead;
}

std::size_t KindNamer::PeekHash::operator()(std::string_view bytes) const {
    // Four independent lanes of multiply-xor over 8-byte words, then the tail.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {bytes.size(), 1, 2, 3};
    std::size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at + 8 * lane, 8);
            lanes[lane] = (lanes[lane] ^ word) * kMultiplier;
        }
    }
    std::uint64_t hash = lanes[0] ^ (lanes[1] >> 1) ^ (lanes[2] >> 2) ^ (lanes[3] >> 3);
    for (; at < bytes.size(); ++at) hash = (hash ^ static_cast<unsigned char>(bytes[at])) * kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

const std::string& KindNamer::describe(const QMimeType& type) {
    auto [it, isNew] = descriptions_.try_emplace(type.name());
    if (isNew) it->second = type.comment().toStdString();
    return it->second;
}

}  // namespace quorvel::finder
