/*
 * Shows each notification as its own top-level window and stacks these windows in a screen corner.
 * A new window goes to the front of the list, gets a timer and is placed before it appears. The
 * timer and a click both end in the same dismissal, which drops the window from the list and lays
 * out the rest again. The list owns the windows it holds, as they have no parent widget.
 */
#include "desktop/NotificationPopups.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/DisplayText.h"

namespace quorvel {
namespace {

// One notification's window: a click anywhere on it closes it.
class Popup final : public QFrame {
public:
    Popup(const std::string& title, const std::string& body, std::function<void(QWidget*)> dismiss)
        : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus),
          dismiss_(std::move(dismiss)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::Box);
        setAutoFillBackground(true);
        setObjectName("quorvel-notification");
        auto* layout = new QVBoxLayout(this);
        auto* heading = new QLabel(QString::fromStdString(displayText(title)), this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Plain text keeps QLabel from reading markup in a message: "<b>x</b>" appears as typed.
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        auto* text = new QLabel(QString::fromStdString(displayText(body)), this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        layout->addWidget(heading);
        layout->addWidget(text);
        // The width is fixed before adjustSize() so that the height follows from the wrapped text.
        setFixedWidth(NotificationPopups::kWidth);
        adjustSize();
    }

protected:
    void mousePressEvent(QMouseEvent*) override { dismiss_(this); }

private:
    std::function<void(QWidget*)> dismiss_;
};

}  // namespace

NotificationPopups::NotificationPopups(std::function<QRect()> trayGeometry) : trayGeometry_(std::move(trayGeometry)) {}

NotificationPopups::~NotificationPopups() { closeAll(); }

void NotificationPopups::show(const std::string& title, const std::string& body) {
    auto* popup = new Popup(title, body, [this](QWidget* shown) { dismiss(shown); });
    showing_.insert(showing_.begin(), popup);
    // As a child of the popup, the timer is destroyed with it when a click comes first.
    auto* timer = new QTimer(popup);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, popup, [this, popup] { dismiss(popup); });
    timer->start(kShownForMs);
    place();
    popup->show();
}

void NotificationPopups::dismiss(QWidget* popup) {
    const auto it = std::find(showing_.begin(), showing_.end(), popup);
    // A click and the timer may both ask before the deferred deletion happens; the second request
    // finds nothing and stops here.
    if (it == showing_.end()) return;
    showing_.erase(it);
    popup->hide();
    // The call may come from the popup's own mouse handler or timer, so deleting it at once would
    // destroy an object still running its code. Hiding it first makes it vanish immediately.
    popup->deleteLater();
    place();
}

void NotificationPopups::closeAll() {
    for (QWidget* popup : showing_) delete popup;
    showing_.clear();
}

void NotificationPopups::place() {
    const QRect tray = trayGeometry_ ? trayGeometry_() : QRect();
    // An unknown tray position, or one on no screen, falls back to the primary screen.
    QScreen* screen = tray.isValid() ? QGuiApplication::screenAt(tray.center()) : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // The corner nearest the tray icon; the top right, where most trays sit, when it is not known.
    const bool right = !tray.isValid() || tray.center().x() >= area.center().x();
    const bool top = !tray.isValid() || tray.center().y() < area.center().y();
    // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide starting at 0,
    // x is 1919 + 1 - 8 - 360 = 1552.
    const int x = right ? area.right() + 1 - kMargin - kWidth : area.left() + kMargin;
    int y = top ? area.top() + kMargin : area.bottom() + 1 - kMargin;
    for (QWidget* popup : showing_) {
        // Wrapped text is as tall as the fixed width makes it.
        const int height =
            popup->hasHeightForWidth() ? popup->heightForWidth(kWidth) : popup->sizeHint().height();
        popup->resize(kWidth, height);
        if (top) {
            popup->move(x, y);
            y += height + kMargin;
        } else {
            // Going up, the height comes off before the move because y is the popup's top edge.
            // From y = 1072, a popup 60 high sits at 1012 and the next one ends at 1004.
            y -= height;
            popup->move(x, y);
            y -= kMargin;
        }
    }
}

}  // namespace quorvel
