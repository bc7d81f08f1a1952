/*
 * A mutex-guarded dictionary; readers get copies, so no reference outlives the lock.
 */
#include "platform/MemoryDefaultsStore.h"

namespace quorvel {

std::optional<DefaultsValue> MemoryDefaultsStore::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void MemoryDefaultsStore::setObject(const std::optional<DefaultsValue>& value, const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        if (value) {
            values_[key] = *value;
        } else {
            values_.erase(key);
        }
    }
    // Outside the locked block because the mutex is not recursive: an override may call snapshot()
    // here. It also runs when the key was absent.
    didChange();
}

DefaultsValue::Dictionary MemoryDefaultsStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

// Does not call didChange.
void MemoryDefaultsStore::replaceAll(DefaultsValue::Dictionary values) {
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

}  // namespace quorvel
