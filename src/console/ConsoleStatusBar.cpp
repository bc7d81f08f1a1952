/*
 * Stores what is set on a status item, without printing, until a click or the status line reads
 * it.
 */
#include "console/ConsoleStatusBar.h"

#include "console/ConsoleMenu.h"

namespace quorvel {

ConsoleStatusItem::ConsoleStatusItem(ConsoleMenu& menuView) : menuView_(menuView) {}

void ConsoleStatusItem::setButtonImage(const std::string& imageName, bool) { imageName_ = imageName; }
void ConsoleStatusItem::setButtonTitle(const std::string& title) { title_ = title; }
void ConsoleStatusItem::setButtonToolTip(const std::string& toolTip) { toolTip_ = toolTip; }
void ConsoleStatusItem::setButtonAction(std::function<void()> action) { action_ = std::move(action); }
// Without the left button's bit in the mask, performClick no longer runs the action; an attached
// menu opens all the same.
void ConsoleStatusItem::sendActionOn(std::uint64_t eventMask) { eventMask_ = eventMask; }
void ConsoleStatusItem::setMenu(std::shared_ptr<const Menu> menu) { menu_ = std::move(menu); }

void ConsoleStatusItem::performClick() {
    if (menu_) {
        menuView_.open(menu_);
        return;
    }
    // A key press stands for the left mouse button.
    if (action_ && (eventMask_ & kEventMaskLeftMouseDown)) {
        // Runs a copy, so the action may replace itself through setButtonAction while it is
        // running.
        const auto action = action_;
        action();
    }
}

std::string ConsoleStatusItem::buttonText() const {
    if (!title_.empty()) return title_;
    return imageName_ ? "\u25A6" : "";
}

std::shared_ptr<StatusItem> ConsoleStatusBar::statusItemWithLength(double) {
    // A second call replaces the item that item() answers; the earlier one lives on only with
    // whoever holds it.
    item_ = std::make_shared<ConsoleStatusItem>(menuView_);
    return item_;
}

}  // namespace quorvel
