#include "desktops/session/ActivationHistory.h"

#include <algorithm>

namespace quorvel::session {
namespace {

// Enough for any user's windows; a longer record only remembers windows long gone.
constexpr std::size_t kWindowsKept = 64;
constexpr std::size_t kProgramsKept = 16;

}  // namespace

void ActivationHistory::bringToFront(std::vector<std::string>& keys, const std::string& key) {
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    keys.insert(keys.begin(), key);
    if (keys.size() > kWindowsKept) keys.pop_back();
}

void ActivationHistory::noteActive(unsigned processId, const std::string& title) {
    std::lock_guard guard(lock_);
    if (mostRecentFirst_.count(processId) == 0 && mostRecentFirst_.size() >= kProgramsKept) {
        // Another program's record makes room, never the file manager's.
        for (auto it = mostRecentFirst_.begin(); it != mostRecentFirst_.end(); ++it) {
            if (it->first != processId_) {
                mostRecentFirst_.erase(it);
                break;
            }
        }
    }
    bringToFront(mostRecentFirst_[processId], title + '\n' + "0");
    front_.emplace(processId, title);
}

void ActivationHistory::noteInactive(unsigned processId, const std::string& title) {
    std::lock_guard guard(lock_);
    // Leaving a window that is no longer the front one (its deactivation came
    // after the next window's activation) changes nothing.
    if (front_ && front_->first == processId && front_->second == title) front_.reset();
}

std::optional<unsigned> ActivationHistory::frontProcess() {
    std::lock_guard guard(lock_);
    if (!front_) return std::nullopt;
    return front_->first;
}

Expected<OrderedWindows> ActivationHistory::topFirst(const std::vector<AccessibleWindow>& accessible,
                                                     unsigned processId) {
    std::lock_guard guard(lock_);
    if (processId != processId_) {  // another program, or the same one started again
        processId_ = processId;
        ids_.clear();
    }
    std::vector<std::string>& mostRecentFirst = mostRecentFirst_[processId];
    std::vector<std::string> keys;
    std::map<std::string, int> seen;
    for (const AccessibleWindow& window : accessible) {
        keys.push_back(window.title + '\n' + std::to_string(seen[window.title]++));
    }
    // Windows that are gone are forgotten.
    for (auto it = ids_.begin(); it != ids_.end();) {
        it = std::find(keys.begin(), keys.end(), it->first) == keys.end() ? ids_.erase(it) : std::next(it);
    }
    mostRecentFirst.erase(std::remove_if(mostRecentFirst.begin(), mostRecentFirst.end(),
                                         [&keys](const std::string& key) {
                                             return std::find(keys.begin(), keys.end(), key) == keys.end();
                                         }),
                          mostRecentFirst.end());
    // What the windows say now is newer than any event: the program is in front exactly when one of them is active.
    if (front_ && front_->first == processId) front_.reset();
    for (std::size_t i = 0; i < accessible.size(); ++i) {
        if (ids_.count(keys[i]) == 0) ids_[keys[i]] = nextId_++;
        if (accessible[i].active) {
            bringToFront(mostRecentFirst, keys[i]);
            front_.emplace(processId, accessible[i].title);
        }
    }
    std::vector<std::size_t> order(accessible.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto rank = [&mostRecentFirst, &keys](std::size_t i) {
        return static_cast<std::size_t>(std::find(mostRecentFirst.begin(), mostRecentFirst.end(), keys[i]) -
                                        mostRecentFirst.begin());
    };
    std::stable_sort(order.begin(), order.end(), [&rank](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    OrderedWindows ordered;
    ordered.source = kSource;
    for (std::size_t i : order) {
        const AccessibleWindow& window = accessible[i];
        ordered.topFirst.push_back({X11Window{ids_[keys[i]], "", window.title, "", processId, window.rect}, window});
    }
    return ordered;
}

ActivationHistory& sharedActivationHistory() {
    // Never destroyed: the follower's thread may still be feeding it while the process ends.
    static auto* history = new ActivationHistory;
    return *history;
}

}  // namespace quorvel::session
