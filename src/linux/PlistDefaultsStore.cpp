/*
 * Mirrors an in-memory preferences store to one property list file. Construction loads the file;
 * one that cannot be used is renamed aside, and if that fails, `keptInPlace_` is set and save()
 * refuses from then on. Each change arrives in didChange(), which writes a snapshot of the whole
 * store.
 */
#include "linux/PlistDefaultsStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "linux/AtomicFile.h"
#include "linux/PlistCodec.h"
#include "xdg/RegularFile.h"
#include "xdg/XdgPaths.h"
#include "platform/Log.h"

namespace quorvel {
namespace {

// Far above what any set of preferences needs; a larger file is not ours.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

std::string folderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

bool exists(const std::string& path) {
    struct stat info {};
    // lstat also reports a symbolic link whose target is gone, so such a name counts as taken.
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

PlistDefaultsStore::PlistDefaultsStore(std::string path, std::shared_ptr<Log> log)
    : path_(std::move(path)), log_(std::move(log)) {
    load();
}

std::string PlistDefaultsStore::defaultPath(const std::string& bundleIdentifier) {
    return xdg::configHome() + "/quorvel/" + bundleIdentifier + ".plist";
}

std::string PlistDefaultsStore::encode(const DefaultsValue::Dictionary& values) { return plist::encode(values); }

std::optional<DefaultsValue::Dictionary> PlistDefaultsStore::decode(const std::string& bytes) {
    return plist::decode(bytes);
}

void PlistDefaultsStore::load() {
    removeStaleTemporaries(path_);
    const RegularFileRead read = readRegularFile(path_, kMaxFileSize);
    if (read.status == RegularFileRead::Status::missing) return;  // no file yet: an empty store
    // Starts with the reading problem; when the bytes were read but refused, decode puts its own
    // reason here.
    std::string why = read.problem;
    if (read.status == RegularFileRead::Status::ok) {
        if (auto values = plist::decode(read.bytes, &why)) {
            replaceAll(std::move(*values));
            return;
        }
    }
    // Kept for whoever wants to look at it; never overwritten.
    const std::string stamp = std::to_string(std::time(nullptr));
    std::string aside = path_ + ".unreadable-" + stamp;
    // rename replaces an existing target without a word, so a free name is looked for first: the
    // plain stamp, then "-2", "-3" and so on.
    for (int n = 2; exists(aside); ++n) aside = path_ + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        setAsidePath_ = aside;
        log_->log("\u26A0\uFE0F The preferences file " + path_ + " could not be read (" + why + "); kept as " + aside +
                  ", starting with empty preferences");
    } else {
        // Left where it is and never written over: the user may still get it back.
        keptInPlace_ = "The preferences file " + path_ + " could not be read (" + why + ") nor set aside (" +
                       errnoText(errno) + ")";
        log_->log("\u26A0\uFE0F " + *keptInPlace_ + "; starting with empty preferences that will not be saved");
    }
}

std::optional<PlatformError> PlistDefaultsStore::save() {
    // Held over the snapshot as well as the write, so that an older snapshot cannot land on top of
    // a newer one.
    std::lock_guard lock(saveMutex_);
    if (keptInPlace_) return PlatformError::withMessage(*keptInPlace_ + "; it is not replaced.");
    if (auto error = xdg::createPrivateDirectories(folderOf(path_))) return error;
    return writeFileAtomically(path_, plist::encode(snapshot()), 0600);
}

void PlistDefaultsStore::didChange() {
    // The change stays in memory after a failure, and the next save that succeeds includes it.
    if (auto error = save()) log_->log("\u274C Could not save the preferences: " + error->description);
}

}  // namespace quorvel
