/*
 * Stands in for the status bar by storing what it is told. The bar creates items and keeps a
 * shared pointer to each, so a test can inspect an item even after the code under test has let go
 * of it. An item's setters overwrite the last value, and the optional fields stay empty until
 * their setter is first called.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/StatusBar.h"

namespace quorvel::test {

// A status item that remembers how it was set up and which menus it carried.
class FakeStatusItem : public StatusItem {
public:
    bool hasButton() const override { return buttonPresent; }
    void setButtonImage(const std::string& name, bool isTemplate) override {
        imageName = name;
        imageIsTemplate = isTemplate;
    }
    void setButtonTitle(const std::string& title) override { this->title = title; }
    void setButtonToolTip(const std::string& tip) override { toolTip = tip; }
    void setButtonAction(std::function<void()> action) override { this->action = std::move(action); }
    void sendActionOn(std::uint64_t mask) override { actionMask = mask; }
    void setMenu(std::shared_ptr<const Menu> menu) override { this->menu = std::move(menu); }
    // Opens the current menu without running the action. With a menu set, then cleared, and a
    // click after each step, clicks is 2 and openedMenus holds one entry.
    void performClick() override {
        ++clicks;
        if (menu) openedMenus.push_back(menu);
    }

    // Clicks the button as the user does: the action runs.
    void userClicks() {
        // Calling an empty std::function would throw, so a click before any action is set does
        // nothing.
        if (action) action();
    }

    double length = 0.0;
    bool buttonPresent = true;
    std::optional<std::string> imageName;
    bool imageIsTemplate = false;
    std::optional<std::string> title;
    std::optional<std::string> toolTip;
    std::function<void()> action;
    std::uint64_t actionMask = 0;
    std::shared_ptr<const Menu> menu;
    int clicks = 0;
    std::vector<std::shared_ptr<const Menu>> openedMenus;
};

class FakeStatusBar : public StatusBar {
public:
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override {
        auto item = std::make_shared<FakeStatusItem>();
        item->length = length;
        // Copied at creation, so changing itemsHaveButtons later leaves existing items as they
        // are.
        item->buttonPresent = itemsHaveButtons;
        items.push_back(item);
        return item;
    }

    bool itemsHaveButtons = true;
    std::vector<std::shared_ptr<FakeStatusItem>> items;
};

}  // namespace quorvel::test
