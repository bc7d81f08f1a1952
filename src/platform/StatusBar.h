#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Menu.h"

namespace quorvel {

inline constexpr double kVariableStatusItemLength = -1.0;
inline constexpr std::uint64_t kEventMaskLeftMouseDown = 1ull << 1;
inline constexpr std::uint64_t kEventMaskRightMouseUp = 1ull << 4;

// The status-bar item and its button.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual bool hasButton() const = 0;
    virtual void setButtonImage(const std::string& imageName, bool isTemplate) = 0;
    virtual void setButtonTitle(const std::string& title) = 0;
    virtual void setButtonToolTip(const std::string& toolTip) = 0;
    // The button's action; the front end calls it on the mouse events of the mask.
    virtual void setButtonAction(std::function<void()> action) = 0;
    virtual void sendActionOn(std::uint64_t eventMask) = 0;
    // Attaches a menu (nothing detaches it). While attached, a click opens it.
    virtual void setMenu(std::shared_ptr<const Menu> menu) = 0;
    // Clicks the button as the user would.
    virtual void performClick() = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual std::shared_ptr<StatusItem> statusItemWithLength(double length) = 0;
};

}  // namespace quorvel
