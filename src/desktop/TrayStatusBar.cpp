#include "desktop/TrayStatusBar.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "platform/Menu.h"

namespace quorvel {
namespace {

// Command is Ctrl on this desktop, as Qt itself maps it elsewhere; Control
// then becomes Meta so that the two stay apart.
QKeySequence shortcutFor(const MenuItem& item) {
    if (item.keyEquivalent.empty()) return {};
    const QString key = QString::fromStdString(item.keyEquivalent).toUpper();
    QString text;
    if (item.keyEquivalentModifierMask & kEventModifierFlagControl) text += "Meta+";
    if (item.keyEquivalentModifierMask & kEventModifierFlagOption) text += "Alt+";
    if (item.keyEquivalentModifierMask & kEventModifierFlagShift) text += "Shift+";
    if (item.keyEquivalentModifierMask & kEventModifierFlagCommand) text += "Ctrl+";
    return QKeySequence(text + key);
}

// An icon showing a line of text, for a title without an image.
QIcon textIcon(const QString& text) {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// Empties the menu, submenus included: they are children that clear() keeps.
void clearMenu(QMenu& menu) {
    for (QMenu* child : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
    menu.clear();
}

}  // namespace

TrayStatusItem::TrayStatusItem(std::string resourceFolder)
    : resourceFolder_(std::move(resourceFolder)),
      menuView_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>()) {
    tray_->setContextMenu(menuView_.get());
    QObject::connect(menuView_.get(), &QMenu::aboutToShow, menuView_.get(), [this] { aboutToShow(); });
    // A left click (Activate over the tray protocol) opens the same menu.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, menuView_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && (eventMask_ & kEventMaskLeftMouseDown)) {
                             menuView_->popup(QCursor::pos());
                         }
                     });
    updateIcon();
    tray_->show();
}

TrayStatusItem::~TrayStatusItem() { shutdown(); }

void TrayStatusItem::shutdown() {
    if (tray_) tray_->setContextMenu(nullptr);
    tray_.reset();
    menuView_.reset();
}

void TrayStatusItem::setButtonImage(const std::string& imageName, bool) {
    imageName_ = imageName;
    updateIcon();
}

void TrayStatusItem::setButtonTitle(const std::string& title) {
    title_ = title;
    updateIcon();
}

void TrayStatusItem::setButtonToolTip(const std::string& toolTip) {
    if (tray_) tray_->setToolTip(QString::fromStdString(toolTip));
}
void TrayStatusItem::setButtonAction(std::function<void()> action) { action_ = std::move(action); }
void TrayStatusItem::sendActionOn(std::uint64_t eventMask) { eventMask_ = eventMask; }
void TrayStatusItem::setMenu(std::shared_ptr<const Menu> menu) { menu_ = std::move(menu); }

void TrayStatusItem::updateIcon() {
    if (!tray_) return;
    const QString file = QString::fromStdString(resourceFolder_ + "/" + imageName_ + ".png");
    if (!imageName_.empty() && QFile::exists(file)) {
        tray_->setIcon(QIcon(file));
    } else {
        tray_->setIcon(textIcon(QString::fromStdString(title_.empty() ? "\u229E" : title_)));
    }
}

void TrayStatusItem::aboutToShow() {
    // The click reaches the button's action, which builds, attaches and clicks the menu.
    showing_ = true;
    clearMenu(*menuView_);
    if (menu_) {
        render(*menu_, *menuView_);
    } else if (action_) {
        const auto action = action_;
        action();
    }
    showing_ = false;
}

void TrayStatusItem::performClick() {
    if (menu_ && menuView_) {
        clearMenu(*menuView_);
        render(*menu_, *menuView_);
        if (!showing_) menuView_->popup(QCursor::pos());
        return;
    }
    if (action_) {
        const auto action = action_;
        action();
    }
}

void TrayStatusItem::render(const Menu& menu, QMenu& into) {
    for (const MenuItem& item : menu.items) {
        if (item.isSeparator) {
            into.addSeparator();
            continue;
        }
        const QString title = QString::fromStdString(item.title);
        if (item.submenu) {
            QMenu* submenu = into.addMenu(title);
            render(*item.submenu, *submenu);
            continue;
        }
        QAction* action = into.addAction(title);
        if (item.state == kControlStateOn) {
            action->setCheckable(true);
            action->setChecked(true);
        } else if (item.state != kControlStateOff) {
            action->setCheckable(true);
        }
        action->setShortcut(shortcutFor(item));
        // With auto-enabling, an item is enabled when something answers its action.
        const bool enabled = menu.autoenablesItems ? (!item.action.empty() && !item.target.expired()) : item.enabled;
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, &into, [item] {
            QTimer::singleShot(0, [item] {
                if (const auto target = item.target.lock()) target->performAction(item);
            });
        });
    }
}

void TrayStatusBar::shutdown() {
    if (item_) item_->shutdown();
}

std::shared_ptr<StatusItem> TrayStatusBar::statusItemWithLength(double) {
    item_ = std::make_shared<TrayStatusItem>(resourceFolder_);
    return item_;
}

}  // namespace quorvel
