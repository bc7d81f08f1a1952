#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::session {

// A JSON value as a compositor's IPC answers it: just enough to walk a tree
// of windows. Numbers are kept as doubles; strings are decoded to UTF-8.
struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // The member by name; nullptr when this is not an object or has no such member.
    const JsonValue* member(const std::string& name) const;
    long integer(const std::string& name, long fallback = 0) const;
    std::string string(const std::string& name) const;
};

// The document, or nothing when it is not well-formed JSON.
std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace quorvel::session
