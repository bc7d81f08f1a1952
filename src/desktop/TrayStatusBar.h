#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/StatusBar.h"

namespace quorvel {

// How a menu's titles reach the user: drawn by Qt, where "&" marks a
// mnemonic, or exported to a panel over D-Bus, where "_" marks one as well.
enum class MenuTitles { drawnByQt, exportedOverDBus };

// The status item as a tray icon. The tray (and its D-Bus menu) wants one
// menu object for good, so the item keeps one QMenu and fills it in place:
// when the menu is about to show, the button's action runs, and the menu it
// attaches and "clicks" is rendered into the QMenu before the menu appears.
// When the panel draws the context menu from D-Bus, a left click opens a
// second QMenu that Qt draws, so that each shows its titles as they are.
class TrayStatusItem final : public StatusItem {
public:
    // `contextMenuTitles` says who draws the context menu; by default it is
    // learnt from the session, as the toolkit decides it.
    explicit TrayStatusItem(std::string resourceFolder, std::optional<MenuTitles> contextMenuTitles = std::nullopt);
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
    // The menu a left click opens: the context menu itself unless a panel
    // draws that one.
    QMenu* popupView() { return popupView_ ? popupView_.get() : menuView_.get(); }

    // Renders a menu model into a QMenu: titles, check marks for state on,
    // separators, submenus, key equivalents and enabling. Choosing an item
    // hands it to its target on a later turn of the loop, after the menu closed.
    // The QMenu's actions are updated in place, so rendering the same menu
    // again leaves every action (and its D-Bus menu id) where it was.
    static void render(const Menu& menu, QMenu& into, MenuTitles titles = MenuTitles::drawnByQt);

private:
    static void update(const Menu& menu, const MenuItem& item, QAction& action, MenuTitles titles);
    MenuTitles titlesOf(const QMenu* view) const;
    void aboutToShow(QMenu* view);
    void updateIcon();

    std::string resourceFolder_;
    std::unique_ptr<QMenu> menuView_;
    std::unique_ptr<QMenu> popupView_;  // only while a panel draws the context menu
    MenuTitles contextMenuTitles_;
    QMenu* showingView_ = nullptr;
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
