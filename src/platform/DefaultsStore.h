#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DefaultsValue.h"

namespace quorvel {

// The application's standard user defaults store. Implementations provide the
// two primitive operations; the typed readers and writers below apply the
// store's conversion rules on top of them, the same for every implementation.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // Anything stored under the key, or nothing.
    virtual std::optional<DefaultsValue> objectForKey(const std::string& key) const = 0;
    // Stores the value; nothing removes the key.
    virtual void setObject(const std::optional<DefaultsValue>& value, const std::string& key) = 0;

    void removeObjectForKey(const std::string& key) { setObject(std::nullopt, key); }
    void setBool(bool value, const std::string& key) { setObject(DefaultsValue(value), key); }
    void setInteger(std::int64_t value, const std::string& key) { setObject(DefaultsValue(value), key); }
    void setDouble(double value, const std::string& key) { setObject(DefaultsValue(value), key); }

    // A string, or a number in its text form; nothing for any other value.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers are true when not zero; texts "yes"/"true" (any case) or a non-zero number.
    bool boolForKey(const std::string& key) const;
    // Numbers convert (reals truncate toward zero and saturate; NaN gives 0); a
    // text that holds a whole number reads as that number; anything else 0.
    std::int64_t integerForKey(const std::string& key) const;
    // Numbers convert; a text that holds a number reads as that number; anything else 0.
    double doubleForKey(const std::string& key) const;
    std::optional<DefaultsValue::Bytes> dataForKey(const std::string& key) const;
    std::optional<DefaultsValue::Array> arrayForKey(const std::string& key) const;
    std::optional<DefaultsValue::Dictionary> dictionaryForKey(const std::string& key) const;
};

}  // namespace quorvel
