#pragma once

#include <set>
#include <string>
#include <utility>

#include "desktops/session/SessionServices.h"

namespace quorvel::desktops {

// Folder metadata that writes a value only when it differs from the one kept,
// and remembers which files' values it changed. A window whose folder kept
// every value already shows that view and order, so it needs no reload (a
// reload blanks the window for a moment, at every timer tick otherwise).
class ChangeTrackingMetadata final : public session::FolderMetadata {
public:
    explicit ChangeTrackingMetadata(session::FolderMetadata& metadata) : metadata_(metadata) {}

    Expected<std::optional<std::string>> get(const std::string& folder, const std::string& key) override {
        return metadata_.get(folder, key);
    }
    std::optional<PlatformError> set(const std::string& folder, const std::string& key,
                                     const std::string& value) override {
        auto kept = metadata_.get(folder, key);
        if (kept && *kept == value) return std::nullopt;
        if (auto failed = metadata_.set(folder, key, value)) return failed;
        changed_.insert(folder);
        changedKeys_.emplace(folder, key);
        return std::nullopt;
    }
    std::optional<PlatformError> announceChange(const std::string& folder) override {
        return metadata_.announceChange(folder);
    }

    // True when a value of the file changed since it was last taken; takes it.
    bool takeChange(const std::string& folder) {
        for (auto it = changedKeys_.lower_bound({folder, ""}); it != changedKeys_.end() && it->first == folder;) {
            it = changedKeys_.erase(it);
        }
        return changed_.erase(folder) != 0;
    }
    // True when that one value of the file changed since the file's change was last taken.
    bool keyChanged(const std::string& folder, const std::string& key) const {
        return changedKeys_.count({folder, key}) != 0;
    }

private:
    session::FolderMetadata& metadata_;
    std::set<std::string> changed_;
    std::set<std::pair<std::string, std::string>> changedKeys_;
};

}  // namespace quorvel::desktops
