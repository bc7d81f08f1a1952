#include "desktops/session/ActivationHistory.h"

#include <algorithm>

namespace quorvel::session {

Expected<OrderedWindows> ActivationHistory::topFirst(const std::vector<AccessibleWindow>& accessible,
                                                     unsigned processId) {
    std::lock_guard guard(lock_);
    if (processId != processId_) {  // another program, or the same one started again
        processId_ = processId;
        ids_.clear();
        mostRecentFirst_.clear();
    }
    std::vector<std::string> keys;
    std::map<std::string, int> seen;
    for (const AccessibleWindow& window : accessible) {
        keys.push_back(window.title + '\n' + std::to_string(seen[window.title]++));
    }
    // Windows that are gone are forgotten.
    for (auto it = ids_.begin(); it != ids_.end();) {
        it = std::find(keys.begin(), keys.end(), it->first) == keys.end() ? ids_.erase(it) : std::next(it);
    }
    mostRecentFirst_.erase(std::remove_if(mostRecentFirst_.begin(), mostRecentFirst_.end(),
                                          [this](const std::string& key) { return ids_.count(key) == 0; }),
                           mostRecentFirst_.end());
    for (std::size_t i = 0; i < accessible.size(); ++i) {
        if (ids_.count(keys[i]) == 0) ids_[keys[i]] = nextId_++;
        if (accessible[i].active) {
            mostRecentFirst_.erase(std::remove(mostRecentFirst_.begin(), mostRecentFirst_.end(), keys[i]),
                                   mostRecentFirst_.end());
            mostRecentFirst_.insert(mostRecentFirst_.begin(), keys[i]);
        }
    }
    std::vector<std::size_t> order(accessible.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto rank = [this, &keys](std::size_t i) {
        return static_cast<std::size_t>(std::find(mostRecentFirst_.begin(), mostRecentFirst_.end(), keys[i]) -
                                        mostRecentFirst_.begin());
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
    static ActivationHistory history;
    return history;
}

}  // namespace quorvel::session
