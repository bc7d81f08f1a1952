#include "desktop/TrayStatusBar.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "platform/DisplayText.h"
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

// A template image takes its colour from the text around it. The panel's own
// colours are not ours to know, so the shape is drawn in the text colour with
// a rim in the window colour: seen on dark panels and on light ones.
QIcon templateIcon(const QImage& image) {
    constexpr int kSize = 64;
    constexpr int kRim = 3;
    const QPalette palette = QGuiApplication::palette();
    const QImage shape =
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(kSize - 2 * kRim, kSize - 2 * kRim, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const auto tinted = [&shape](const QColor& colour) {
        QImage out = shape;
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(out.rect(), colour);
        return out;
    };
    const QImage ink = tinted(palette.color(QPalette::WindowText));
    const QImage rim = tinted(palette.color(QPalette::Window));
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QPoint origin((kSize - shape.width()) / 2, (kSize - shape.height()) / 2);
    for (int dx = -kRim; dx <= kRim; ++dx) {
        for (int dy = -kRim; dy <= kRim; ++dy) {
            if (dx * dx + dy * dy <= kRim * kRim) painter.drawImage(origin + QPoint(dx, dy), rim);
        }
    }
    painter.drawImage(origin, ink);
    return QIcon(pixmap);
}

constexpr const char* kBindingName = "quorvel-item-binding";

// A title as the toolkit shows it: control characters visible, and "&" kept
// as itself instead of marking a mnemonic. Over D-Bus Qt passes "&&" on as
// "_&" (the "&" itself), and a panel reads "_" as a mnemonic mark, so "_" is
// doubled there to stay itself.
QString menuTitle(const std::string& title, MenuTitles titles) {
    QString text = QString::fromStdString(displayText(title)).replace('&', "&&");
    if (titles == MenuTitles::exportedOverDBus) text.replace('_', "__");
    return text;
}

// The toolkit exports its tray over D-Bus (StatusNotifierItem, with the menu
// as com.canonical.dbusmenu) when a watcher is on the session bus as the
// first tray icon is made, and keeps to that choice; the same question here
// gives the same answer.
MenuTitles contextMenuTitlesOfThisSession() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return MenuTitles::drawnByQt;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value()
               ? MenuTitles::exportedOverDBus
               : MenuTitles::drawnByQt;
}

enum class ActionKind { separator, submenu, item };

ActionKind kindOf(const MenuItem& item) {
    if (item.isSeparator) return ActionKind::separator;
    return item.submenu ? ActionKind::submenu : ActionKind::item;
}

ActionKind kindOf(const QAction& action) {
    if (action.isSeparator()) return ActionKind::separator;
    return action.menu() ? ActionKind::submenu : ActionKind::item;
}

// Removes an action for good; a submenu's action belongs to its menu.
void removeAction(QMenu& menu, QAction* action) {
    menu.removeAction(action);
    if (QMenu* submenu = action->menu()) {
        delete submenu;
    } else {
        delete action;
    }
}

QAction* appendAction(QMenu& menu, const MenuItem& item) {
    switch (kindOf(item)) {
        case ActionKind::separator: return menu.addSeparator();
        case ActionKind::submenu: return menu.addMenu(QString())->menuAction();
        case ActionKind::item: return menu.addAction(QString());
    }
    return nullptr;
}

}  // namespace

TrayStatusItem::TrayStatusItem(std::string resourceFolder, std::optional<MenuTitles> contextMenuTitles)
    : resourceFolder_(std::move(resourceFolder)),
      menuView_(std::make_unique<QMenu>()),
      contextMenuTitles_(contextMenuTitles ? *contextMenuTitles : contextMenuTitlesOfThisSession()),
      tray_(std::make_unique<QSystemTrayIcon>()) {
    if (contextMenuTitles_ == MenuTitles::exportedOverDBus) popupView_ = std::make_unique<QMenu>();
    tray_->setContextMenu(menuView_.get());
    for (QMenu* view : {menuView_.get(), popupView_.get()}) {
        if (view) QObject::connect(view, &QMenu::aboutToShow, view, [this, view] { aboutToShow(view); });
    }
    // A left click (Activate over the tray protocol) opens the menu.
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, menuView_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && (eventMask_ & kEventMaskLeftMouseDown)) {
                             popupView()->popup(QCursor::pos());
                         }
                     });
    updateIcon();
    tray_->show();
}

TrayStatusItem::~TrayStatusItem() { shutdown(); }

void TrayStatusItem::shutdown() {
    if (tray_) tray_->setContextMenu(nullptr);
    tray_.reset();
    popupView_.reset();
    menuView_.reset();
}

void TrayStatusItem::setButtonImage(const std::string& imageName, bool isTemplate) {
    imageName_ = imageName;
    isTemplate_ = isTemplate;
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
        tray_->setIcon(isTemplate_ ? templateIcon(QImage(file)) : QIcon(file));
    } else {
        tray_->setIcon(textIcon(QString::fromStdString(title_.empty() ? "\u229E" : title_)));
    }
}

MenuTitles TrayStatusItem::titlesOf(const QMenu* view) const {
    return view == menuView_.get() ? contextMenuTitles_ : MenuTitles::drawnByQt;
}

void TrayStatusItem::aboutToShow(QMenu* view) {
    // The click reaches the button's action, which builds, attaches and clicks the menu.
    showing_ = true;
    showingView_ = view;
    if (menu_) {
        render(*menu_, *view, titlesOf(view));
    } else if (action_) {
        const auto action = action_;
        action();
    }
    showingView_ = nullptr;
    showing_ = false;
}

void TrayStatusItem::performClick() {
    if (menu_ && menuView_) {
        QMenu* view = showingView_ ? showingView_ : popupView();
        render(*menu_, *view, titlesOf(view));
        if (!showing_) view->popup(QCursor::pos());
        return;
    }
    if (action_) {
        const auto action = action_;
        action();
    }
}

void TrayStatusItem::render(const Menu& menu, QMenu& into, MenuTitles titles) {
    // Actions are kept and updated where the model has an item of the same
    // kind at the same place; only the rest is added or removed. Menu hosts
    // over D-Bus keep asking for the item ids they saw, so ids must outlive
    // an opening of the menu.
    QList<QAction*> actions = into.actions();
    qsizetype kept = 0;
    while (kept < actions.size() && kept < static_cast<qsizetype>(menu.items.size()) &&
           kindOf(*actions[kept]) == kindOf(menu.items[static_cast<std::size_t>(kept)])) {
        ++kept;
    }
    for (qsizetype i = kept; i < actions.size(); ++i) removeAction(into, actions[i]);
    actions.resize(kept);
    for (std::size_t i = static_cast<std::size_t>(kept); i < menu.items.size(); ++i) {
        actions.push_back(appendAction(into, menu.items[i]));
    }
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        update(menu, menu.items[i], *actions[static_cast<qsizetype>(i)], titles);
    }
}

void TrayStatusItem::update(const Menu& menu, const MenuItem& item, QAction& action, MenuTitles titles) {
    if (item.isSeparator) return;
    const QString title = menuTitle(item.title, titles);
    if (action.text() != title) action.setText(title);
    if (item.submenu) {
        render(*item.submenu, *action.menu(), titles);
        return;
    }
    const bool checkable = item.state != kControlStateOff;
    if (action.isCheckable() != checkable) action.setCheckable(checkable);
    if (action.isChecked() != (item.state == kControlStateOn)) action.setChecked(item.state == kControlStateOn);
    const QKeySequence shortcut = shortcutFor(item);
    if (action.shortcut() != shortcut) action.setShortcut(shortcut);
    // With auto-enabling, an item is enabled when something answers its action.
    const bool enabled = menu.autoenablesItems ? (!item.action.empty() && !item.target.expired()) : item.enabled;
    if (action.isEnabled() != enabled) action.setEnabled(enabled);
    // The item chosen is the one shown now: the previous opening's binding
    // goes, and its connection with it.
    delete action.findChild<QObject*>(kBindingName, Qt::FindDirectChildrenOnly);
    auto* binding = new QObject(&action);
    binding->setObjectName(kBindingName);
    QObject::connect(&action, &QAction::triggered, binding, [item] {
        QTimer::singleShot(0, [item] {
            if (const auto target = item.target.lock()) target->performAction(item);
        });
    });
}

void TrayStatusBar::shutdown() {
    if (item_) item_->shutdown();
}

std::shared_ptr<StatusItem> TrayStatusBar::statusItemWithLength(double) {
    item_ = std::make_shared<TrayStatusItem>(resourceFolder_);
    return item_;
}

}  // namespace quorvel
