/*
 * Lays out a folder's icons on a fixed grid, ordered by a chosen criterion. cleanUpLayout drives
 * the work: readFolder lists the visible entries with the fields the criterion needs, sortEntries
 * orders them, and each entry's index in that order becomes a position through cellPosition. The
 * same criterion has to go to readFolder and sortEntries, because fields that were not requested
 * can't be relied on. cellIndex goes the opposite way, from a position back to its index.
 */
#include "finder/IconLayout.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "finder/KindNamer.h"
#include "finder/TextRules.h"

namespace quorvel::finder {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Joins seconds and fraction into one number, so two times need a single comparison. The fraction
// counts forward even before 1970: -1 s with 500000000 ns gives -500000000.
std::int64_t nanoseconds(const statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}

// closedir also closes the descriptor under the stream, so once fdopendir has succeeded folderFd
// must not be closed separately.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Each entry's place among the folder's distinct kinds in name order.
// Names only compare equal when they are the same bytes, so equal ranks
// mean equal kinds.
std::vector<std::size_t> rankKinds(const std::vector<FolderEntry>& entries) {
    // The keys are views into the entries' own kind strings, so the entries must stay unchanged
    // until the ranks are built.
    std::unordered_map<std::string_view, std::size_t> rankOf;
    for (const FolderEntry& entry : entries) rankOf.try_emplace(entry.kind, 0);
    std::vector<std::pair<NameKey, std::string_view>> kinds;
    kinds.reserve(rankOf.size());
    for (const auto& [kind, rank] : rankOf) kinds.emplace_back(NameKey(kind), kind);
    std::sort(kinds.begin(), kinds.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // If the sorted kinds are Folder, PDF, then entries of kind PDF, Folder, PDF get the ranks 1,
    // 0, 1.
    for (std::size_t rank = 0; rank < kinds.size(); ++rank) rankOf[kinds[rank].second] = rank;
    std::vector<std::size_t> ranks;
    ranks.reserve(entries.size());
    for (const FolderEntry& entry : entries) ranks.push_back(rankOf[entry.kind]);
    return ranks;
}

}  // namespace

Expected<std::vector<FolderEntry>> readFolder(const std::string& path, ArrangeBy by) {
    const int folderFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return PlatformError::withMessage("Can't read the folder " + path + ": " + std::strerror(errno));
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(folderFd));
    if (!dir) {
        ::close(folderFd);
        return PlatformError::withMessage("Can't read the folder " + path + ": " + std::strerror(errno));
    }
    unsigned mask = STATX_TYPE;
    if (by == ArrangeBy::size) mask |= STATX_SIZE;
    if (by == ArrangeBy::modificationDate) mask |= STATX_MTIME;
    // The modification time is requested too, as it stands in for a missing birth time.
    if (by == ArrangeBy::creationDate) mask |= STATX_BTIME | STATX_MTIME;

    std::vector<FolderEntry> entries;
    // Made at the first visible entry, and only when arranging by kind. It borrows folderFd, which
    // outlives it: locals are destroyed in reverse order, so dir closes the descriptor last.
    std::unique_ptr<KindNamer> namer;
    while (const dirent* item = ::readdir(dir.get())) {
        if (item->d_name[0] == '.') continue;  // hidden, and "." and ".."
        FolderEntry entry;
        entry.name = item->d_name;
        if (by == ArrangeBy::name) {
            // Names need no look-up; the folder flag is only informative here.
            entry.isFolder = item->d_type == DT_DIR;
        } else if (by == ArrangeBy::kind) {
            if (!namer) namer = std::make_unique<KindNamer>(folderFd, path);
            auto kind = namer->kindOf(item->d_name, item->d_type);
            if (!kind) continue;  // vanished while we looked
            entry.isFolder = kind->isFolder;
            entry.kind = std::move(kind->name);
        } else {
            struct statx info {};
            // Follow symbolic links as Finder shows an alias's original; a
            // dangling link falls back to the link itself.
            if (::statx(folderFd, item->d_name, AT_STATX_DONT_SYNC, mask, &info) != 0 &&
                ::statx(folderFd, item->d_name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, mask, &info) != 0) {
                continue;  // vanished while we looked
            }
            entry.isFolder = S_ISDIR(info.stx_mode);
            entry.size = static_cast<std::int64_t>(info.stx_size);
            entry.modified = nanoseconds(info.stx_mtime);
            // stx_mask tells which fields were really filled in; a requested birth time can still
            // be absent.
            entry.created = (info.stx_mask & STATX_BTIME) != 0 ? nanoseconds(info.stx_btime) : entry.modified;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void sortEntries(std::vector<FolderEntry>& entries, ArrangeBy by) {
    std::vector<NameKey> names;
    names.reserve(entries.size());
    for (const FolderEntry& entry : entries) names.emplace_back(entry.name);
    // A folder holds few kinds: each is ranked once, entries compare ranks.
    const std::vector<std::size_t> kindRanks = by == ArrangeBy::kind ? rankKinds(entries) : std::vector<std::size_t>{};
    // Indexes are sorted rather than entries, because the comparison finds names and kindRanks by
    // original index. Moving entries during the sort would break that match.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});

    // A criterion decides only when the two entries differ in it; ties fall through to the name
    // order at the end.
    const auto before = [&](std::size_t a, std::size_t b) {
        const FolderEntry& x = entries[a];
        const FolderEntry& y = entries[b];
        switch (by) {
            case ArrangeBy::name: break;
            case ArrangeBy::kind:
                if (kindRanks[a] != kindRanks[b]) return kindRanks[a] < kindRanks[b];
                break;
            case ArrangeBy::modificationDate:
                // Greater comes first: the newest entry leads, and creation dates and file sizes
                // below work alike.
                if (x.modified != y.modified) return x.modified > y.modified;
                break;
            case ArrangeBy::creationDate:
                if (x.created != y.created) return x.created > y.created;
                break;
            case ArrangeBy::size:
                // Files go before folders: with x a file and y a folder this returns true. Two
                // folders skip the size test and are ordered by name.
                if (x.isFolder != y.isFolder) return y.isFolder;
                if (!x.isFolder && x.size != y.size) return x.size > y.size;
                break;
        }
        return compareNames(names[a], names[b]) < 0;
    };
    std::sort(order.begin(), order.end(), before);

    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t index : order) sorted.push_back(std::move(entries[index]));
    entries = std::move(sorted);
}

IconPosition cellPosition(std::size_t index, GridOrigin origin) {
    const auto half = kCellSize / 2;
    // Index 9 with 8 columns is column 1, row 1, so its centre is (150, 150).
    if (origin == GridOrigin::windowTopLeftByRows) {
        const std::size_t columns = kWindowWidth / kCellSize;
        const auto column = static_cast<int>(index % columns);
        const auto row = static_cast<int>(index / columns);
        return {{}, half + column * kCellSize, half + row * kCellSize};
    }
    // Index 10 with 9 rows is row 1, column 1, so its centre is (1290, 150). Columns are not
    // bounded: from index 126 on, x is negative.
    const std::size_t rows = kScreenHeight / kCellSize;
    const auto row = static_cast<int>(index % rows);
    const auto column = static_cast<int>(index / rows);
    return {{}, kScreenWidth - half - column * kCellSize, half + row * kCellSize};
}

// Inverts cellPosition, and answers -1 for a point that is no cell centre: in a window (150, 150)
// gives 9, while (151, 150) gives -1.
std::int64_t cellIndex(int x, int y, GridOrigin origin) {
    const auto half = kCellSize / 2;
    if (origin == GridOrigin::windowTopLeftByRows) {
        // The remainder alone would let x = -50 pass, as -100 % 100 is 0, hence the lower bounds.
        if ((x - half) % kCellSize != 0 || (y - half) % kCellSize != 0 || x < half || y < half) return -1;
        const int column = (x - half) / kCellSize;
        // A column past the edge would share an index with the next row: x = 850, y = 50 would
        // give 8, which belongs to (50, 150).
        if (column >= kWindowWidth / kCellSize) return -1;
        return static_cast<std::int64_t>((y - half) / kCellSize) * (kWindowWidth / kCellSize) + column;
    }
    const int fromRight = kScreenWidth - half - x;
    if (fromRight < 0 || fromRight % kCellSize != 0 || y < half || (y - half) % kCellSize != 0) return -1;
    const int row = (y - half) / kCellSize;
    // Likewise, a tenth row would take the index of the next column's top cell.
    if (row >= kScreenHeight / kCellSize) return -1;
    return static_cast<std::int64_t>(fromRight / kCellSize) * (kScreenHeight / kCellSize) + row;
}

Expected<std::vector<IconPosition>> cleanUpLayout(const std::string& path, ArrangeBy by, GridOrigin origin) {
    auto entries = readFolder(path, by);
    if (!entries) return entries.error();
    sortEntries(*entries, by);
    std::vector<IconPosition> positions;
    positions.reserve(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        IconPosition position = cellPosition(i, origin);
        // cellPosition leaves the name empty. The entries are not used afterwards, so their names
        // can be moved out.
        position.name = std::move((*entries)[i].name);
        positions.push_back(std::move(position));
    }
    return positions;
}

}  // namespace quorvel::finder
