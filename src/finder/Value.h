#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "finder/Arrangement.h"

namespace quorvel::finder {

struct MissingValue {};
struct ApplicationRef {};  // application "Finder"
struct DesktopRef {};
// A window by id; the desktop window is FinderDictionary::kDesktopWindowId.
struct WindowRef {
    int id = 0;
};
// The live element list "windows" or "Finder windows", evaluated when used.
struct WindowsRef {
    bool finderWindowsOnly = false;
};
struct IconViewOptionsRef {
    int windowId = 0;
};
struct FolderRef {  // a Finder folder item, such as a window's target
    std::string path;
};
struct FileRef {  // POSIX file "...": a path that need not exist
    std::string path;
};
struct AliasRef {  // an existing file or folder, by its real path
    std::string path;
    bool isFolder = false;
};
struct ViewConstant {
    ViewKind view = ViewKind::icon;
};
struct ArrangementConstant {
    std::optional<ArrangeBy> by;  // nothing: not arranged
};

struct Value;
struct ListValue {
    std::shared_ptr<const std::vector<Value>> items;
};
// "item i of" a list or a live element list: what `repeat with x in` binds.
struct ItemRef {
    std::shared_ptr<const Value> container;
    std::int64_t index = 1;
};

struct Value {
    using Variant = std::variant<MissingValue, bool, std::int64_t, double, std::string, ListValue, ItemRef,
                                 ApplicationRef, DesktopRef, WindowRef, WindowsRef, IconViewOptionsRef, FolderRef,
                                 FileRef, AliasRef, ViewConstant, ArrangementConstant>;
    Variant v;

    Value() = default;
    template <typename T>
    Value(T value) : v(std::move(value)) {}

    template <typename T>
    const T* get() const {
        return std::get_if<T>(&v);
    }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(v);
    }
};

// The value in AppleScript's source form, for error messages ("text 1 thru -2
// of \"/\"", "Finder window id 3", "missing value").
std::string describe(const Value& value);

}  // namespace quorvel::finder
