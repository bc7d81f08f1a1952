#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/StatusBar.h"

namespace quorvel {

class ConsoleMenu;

// The status item as one line of text: its title (or "▦" for an image) and
// its tool tip. The user clicks it from the keyboard; a click opens the
// attached menu, or else runs the button's action.
class ConsoleStatusItem final : public StatusItem {
public:
    explicit ConsoleStatusItem(ConsoleMenu& menuView);

    bool hasButton() const override { return true; }
    void setButtonImage(const std::string& imageName, bool isTemplate) override;
    void setButtonTitle(const std::string& title) override;
    void setButtonToolTip(const std::string& toolTip) override;
    void setButtonAction(std::function<void()> action) override;
    void sendActionOn(std::uint64_t eventMask) override;
    void setMenu(std::shared_ptr<const Menu> menu) override;
    void performClick() override;

    // What the button shows: the title, or "▦" when an image was set.
    std::string buttonText() const;
    const std::string& toolTip() const { return toolTip_; }

private:
    ConsoleMenu& menuView_;
    std::optional<std::string> imageName_;
    std::string title_;
    std::string toolTip_;
    std::function<void()> action_;
    std::uint64_t eventMask_ = kEventMaskLeftMouseDown;
    std::shared_ptr<const Menu> menu_;
};

class ConsoleStatusBar final : public StatusBar {
public:
    explicit ConsoleStatusBar(ConsoleMenu& menuView) : menuView_(menuView) {}
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override;
    // The item made last, if any.
    std::shared_ptr<ConsoleStatusItem> item() const { return item_; }

private:
    ConsoleMenu& menuView_;
    std::shared_ptr<ConsoleStatusItem> item_;
};

}  // namespace quorvel
