#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>

#include "platform/StatusBar.h"

namespace quorvel {

// The status item as a tray icon. The tray (and its D-Bus menu) wants one
// menu object for good, so the item keeps one QMenu and fills it in place:
// when the menu is about to show, the button's action runs, and the menu it
// attaches and "clicks" is rendered into the QMenu before the menu appears.
class TrayStatusItem final : public StatusItem {
public:
    explicit TrayStatusItem(std::string resourceFolder);
    ~TrayStatusItem() override;

    bool hasButton() const override { return true; }
    void setButtonImage(const std::string& imageName, bool isTemplate) override;
    void setButtonTitle(const std::string& title) override;
    void setButtonToolTip(const std::string& toolTip) override;
    void setButtonAction(std::function<void()> action) override;
    void sendActionOn(std::uint64_t eventMask) override;
    void setMenu(std::shared_ptr<const Menu> menu) override;
    void performClick() override;

    // Releases the tray icon and its menu while the QApplication still exists;
    // the item itself may outlive it inside the program's controller.
    void shutdown();
    QSystemTrayIcon* trayIcon() { return tray_.get(); }
    QMenu* menuView() { return menuView_.get(); }

    // Renders a menu model into a QMenu: titles, check marks for state on,
    // separators, submenus, key equivalents and enabling. Choosing an item
    // hands it to its target on a later turn of the loop, after the menu closed.
    // The QMenu's actions are updated in place, so rendering the same menu
    // again leaves every action (and its D-Bus menu id) where it was.
    static void render(const Menu& menu, QMenu& into);

private:
    static void update(const Menu& menu, const MenuItem& item, QAction& action);
    void aboutToShow();
    void updateIcon();

    std::string resourceFolder_;
    std::unique_ptr<QMenu> menuView_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::string imageName_;
    bool isTemplate_ = false;
    std::string title_;
    std::function<void()> action_;
    std::uint64_t eventMask_ = kEventMaskLeftMouseDown;
    std::shared_ptr<const Menu> menu_;
    bool showing_ = false;
};

class TrayStatusBar final : public StatusBar {
public:
    explicit TrayStatusBar(std::string resourceFolder) : resourceFolder_(std::move(resourceFolder)) {}
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override;
    std::shared_ptr<TrayStatusItem> item() const { return item_; }
    void shutdown();

private:
    std::string resourceFolder_;
    std::shared_ptr<TrayStatusItem> item_;
};

}  // namespace quorvel
