#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kControlStateOff = 0;
inline constexpr int kControlStateOn = 1;
inline constexpr std::uint64_t kEventModifierFlagShift = 1ull << 17;
inline constexpr std::uint64_t kEventModifierFlagControl = 1ull << 18;
inline constexpr std::uint64_t kEventModifierFlagOption = 1ull << 19;
inline constexpr std::uint64_t kEventModifierFlagCommand = 1ull << 20;

struct Menu;
struct MenuItem;

// The receiver of menu actions: a front end calls it with the chosen item.
class MenuTarget {
public:
    virtual ~MenuTarget() = default;
    virtual void performAction(const MenuItem& sender) = 0;
};

// One menu item, as a value. `action` is the selector name ("alignFavorite:"),
// empty for an item without action. The represented object is whatever the
// menu's author stored (any value, told apart by its type), or empty.
struct MenuItem {
    std::string title;
    std::string action;
    std::string keyEquivalent;
    std::uint64_t keyEquivalentModifierMask = kEventModifierFlagCommand;
    std::int64_t tag = 0;
    std::any representedObject;
    int state = kControlStateOff;
    bool isSeparator = false;
    bool enabled = true;
    std::shared_ptr<Menu> submenu;
    std::weak_ptr<MenuTarget> target;

    static MenuItem separator() {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
};

struct Menu {
    std::vector<MenuItem> items;
    bool autoenablesItems = true;
};

}  // namespace quorvel
