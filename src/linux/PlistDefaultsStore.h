#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/MemoryDefaultsStore.h"
#include "platform/PlatformError.h"

namespace quorvel {

class Log;

// The user defaults store kept in one binary property list, the store's own
// format, so that every value keeps its type (bool, integer, real, text,
// bytes, arrays, dictionaries). Loaded once at construction; every change is
// written at once, atomically, file 0600 in a folder 0700. An XML property
// list is read too, and written back binary. A file that cannot be read as a
// dictionary (damaged, not a regular file, too large, unreadable) is set aside
// under a new name, logged, and the store starts empty instead of refusing to
// start; when it cannot even be set aside it is never written over. Temporary
// files left by interrupted saves are removed at start.
class PlistDefaultsStore final : public MemoryDefaultsStore {
public:
    PlistDefaultsStore(std::string path, std::shared_ptr<Log> log);

    // $XDG_CONFIG_HOME/quorvel/<bundle id>.plist
    static std::string defaultPath(const std::string& bundleIdentifier = "com.quorvel.app");

    const std::string& path() const { return path_; }
    // Where an unreadable file was set aside at load, if one was.
    const std::optional<std::string>& setAsidePath() const { return setAsidePath_; }
    // Writes the whole store now; answers the error, or nothing.
    std::optional<PlatformError> save();

    // The binary property list of a dictionary, and back (nothing when the
    // bytes are not a property list whose top is a dictionary).
    static std::string encode(const DefaultsValue::Dictionary& values);
    static std::optional<DefaultsValue::Dictionary> decode(const std::string& bytes);

protected:
    void didChange() override;

private:
    void load();

    std::string path_;
    std::shared_ptr<Log> log_;
    std::optional<std::string> setAsidePath_;
    std::optional<std::string> keptInPlace_;  // why saves are refused
    std::mutex saveMutex_;
};

}  // namespace quorvel
