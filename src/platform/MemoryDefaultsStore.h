#pragma once

#include <map>
#include <mutex>

#include "platform/DefaultsStore.h"

namespace quorvel {

// A defaults store kept in memory; safe to call from any thread. The tests use
// it as it is, and the persistent store builds on it.
class MemoryDefaultsStore : public DefaultsStore {
public:
    std::optional<DefaultsValue> objectForKey(const std::string& key) const override;
    void setObject(const std::optional<DefaultsValue>& value, const std::string& key) override;

    // Every stored key and value, as one dictionary.
    DefaultsValue::Dictionary snapshot() const;
    void replaceAll(DefaultsValue::Dictionary values);

protected:
    // Called after every change, with the lock released.
    virtual void didChange() {}

private:
    mutable std::mutex mutex_;
    DefaultsValue::Dictionary values_;
};

}  // namespace quorvel
