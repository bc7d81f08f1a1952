/*
 * A property-list value as a variant with one converting constructor per accepted type, so arrays
 * and dictionaries can nest further values.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// One value of the user defaults store: a property-list value.
struct DefaultsValue {
    using Bytes = std::vector<std::uint8_t>;
    using Array = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue>;
    using Storage = std::variant<bool, std::int64_t, double, std::string, Bytes, Array, Dictionary>;

    Storage storage;

    DefaultsValue() : storage(false) {}
    DefaultsValue(bool v) : storage(v) {}
    // Without this overload an int would be ambiguous between bool, int64 and double.
    DefaultsValue(int v) : storage(static_cast<std::int64_t>(v)) {}
    DefaultsValue(std::int64_t v) : storage(v) {}
    DefaultsValue(double v) : storage(v) {}
    // Keeps a literal from turning into a bool, which the language prefers over std::string; the
    // pointer must not be null.
    DefaultsValue(const char* v) : storage(std::string(v)) {}
    DefaultsValue(std::string v) : storage(std::move(v)) {}
    DefaultsValue(Bytes v) : storage(std::move(v)) {}
    DefaultsValue(Array v) : storage(std::move(v)) {}
    DefaultsValue(Dictionary v) : storage(std::move(v)) {}

    template <typename T>
    bool is() const { return std::holds_alternative<T>(storage); }
    // Throws std::bad_variant_access when another type is held; getIf gives null instead.
    template <typename T>
    const T& as() const { return std::get<T>(storage); }
    template <typename T>
    const T* getIf() const { return std::get_if<T>(&storage); }

    // The held types must match too: integer 1 differs from real 1.0 and from true.
    bool operator==(const DefaultsValue& other) const { return storage == other.storage; }
};

}  // namespace quorvel
