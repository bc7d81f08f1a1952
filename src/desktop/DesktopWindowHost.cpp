/*
 * Shows the recorder window in Qt widgets and passes what the user does in it to a
 * WindowResponder. Keys, clicks and the close button arrive as Qt events, are translated to the
 * platform's flags, key codes or button actions, and go through HostWidget::post(), which runs
 * them on a later turn of the loop. closing_ ends that flow for good once the window is closed or
 * shut down. DesktopHostWindow owns the widget and does without it after shutdown(), while
 * DesktopWindowHost only watches its windows so that it can shut them down in time.
 */
#include "desktop/DesktopWindowHost.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/KeyCodes.h"
#include "platform/ButtonOrder.h"
#include "platform/Menu.h"

namespace quorvel {
namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
}

// The flags while a modifier key goes down or up: Qt reports the state
// before the change for some keys, so the key itself is folded in.
std::uint64_t flagsAfter(const QKeyEvent& event, bool pressed) {
    // Shift going down with no modifiers reported gives 0 | Shift, so Shift; Shift going up while
    // still reported with Control gives Control alone. AltGr has no flag of its own here and
    // leaves the reported state as it is.
    std::uint64_t flags = eventFlagsForQtModifiers(event.modifiers().toInt());
    std::uint64_t own = 0;
    switch (event.key()) {
        case Qt::Key_Shift: own = kEventModifierFlagShift; break;
        case Qt::Key_Control: own = kEventModifierFlagControl; break;
        case Qt::Key_Alt: own = kEventModifierFlagOption; break;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: own = kEventModifierFlagCommand; break;
        default: break;
    }
    return pressed ? (flags | own) : (flags & ~own);
}

}  // namespace

// The responder is held by reference and must live until the window is closed or shut down; after
// that no call reaches it.
HostWidget::HostWidget(DesktopHostWindow& window, WindowResponder& responder)
    : window_(window), responder_(responder) {
    setFocusPolicy(Qt::StrongFocus);
}

// The Qt event handler has returned before the responder runs, so the responder may close or even
// destroy the window from within its call.
void HostWidget::post(std::function<void(WindowResponder&)> call) {
    // The widget is the context: a call still queued when the window goes is dropped.
    QTimer::singleShot(0, this, [this, call = std::move(call)] {
        // close() hides the widget without deleting it, so the timer still fires for calls queued
        // earlier; the flag drops them.
        if (!closing_) call(responder_);
    });
}

void HostWidget::closeForGood() {
    // Set before QWidget::close(), because closeEvent() accepts the event only when it finds the
    // flag set.
    closing_ = true;
    QWidget::close();
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (isModifierKey(key)) {
        post([flags = flagsAfter(*event, true)](WindowResponder& r) { r.flagsChanged(KeyEvent{0, flags}); });
        return;
    }
    const std::uint64_t flags = eventFlagsForQtModifiers(event->modifiers().toInt());
    // Return and Escape with no modifier belong to the buttons that take them.
    if (flags == 0 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        // The keypad's Enter counts as Return here. When no button has the key equivalent, or a
        // modifier is held, the key goes on below and is treated like any other.
        if (const auto action = window_.actionForKeyEquivalent(key == Qt::Key_Escape ? "\x1b" : "\r")) {
            post([action = *action](WindowResponder& r) { r.performButtonAction(action); });
            return;
        }
    }
    const auto code = keyCodeForQtKey(key);
    if (!code) {
        // A key the recorder cannot name (Home, the keypad, F13, a letter
        // outside the US layout) is refused out loud, not ignored.
        window_.beep();
        return;
    }
    post([event = KeyEvent{*code, flags}](WindowResponder& r) { r.keyDown(event); });
}

void HostWidget::keyReleaseEvent(QKeyEvent* event) {
    // Other keys were already reported on the way down; only modifiers need their release, to keep
    // the shown flags current.
    if (!isModifierKey(event->key())) return;
    post([flags = flagsAfter(*event, false)](WindowResponder& r) { r.flagsChanged(KeyEvent{0, flags}); });
}

void HostWidget::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The title bar's button: the responder decides whether the window closes.
    event->ignore();
    // The window stays on screen until the responder answers with close(), which sets closing_ and
    // gets past this refusal.
    post([](WindowResponder& r) { r.closeButtonClicked(); });
}

DesktopHostWindow::DesktopHostWindow(const WindowDescription& description, WindowResponder& responder,
                                     std::function<void()> beep)
    : widget_(std::make_unique<HostWidget>(*this, responder)), beep_(std::move(beep)) {
    // The window has the size it was made with: no resizing, and a title bar
    // with the close button alone, as its style asks.
    widget_->setFixedSize(static_cast<int>(description.width), static_cast<int>(description.height));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (description.styleMask & kWindowStyleMaskClosable) flags |= Qt::WindowCloseButtonHint;
    widget_->setWindowFlags(flags);
    widget_->move(static_cast<int>(description.x), static_cast<int>(description.y));
    auto* outer = new QVBoxLayout(widget_.get());
    auto* labels = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    outer->addLayout(labels);
    outer->addStretch();
    outer->addLayout(buttons);
    labelsBox_ = labels;
    buttonsBox_ = buttons;
}

DesktopHostWindow::~DesktopHostWindow() { shutdown(); }

// Runs from the host and again from the destructor; the second call finds no widget and returns.
// The maps hold plain pointers to the widget's children, so they are emptied before reset()
// deletes those children.
void DesktopHostWindow::shutdown() {
    if (!widget_) return;
    widget_->closeForGood();
    labels_.clear();
    buttons_.clear();
    buttonOrder_.clear();
    widget_.reset();
}

void DesktopHostWindow::setTitle(const std::string& title) {
    if (widget_) widget_->setWindowTitle(QString::fromStdString(title));
}

void DesktopHostWindow::center() {
    if (!widget_) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Both centres are in whole pixels: an area of 1920 by 1040 at the origin has its centre
        // at (959, 519), a 400 by 200 widget at (199, 99), so the window moves to (760, 420).
        widget_->move(area.center() - widget_->rect().center());
    }
}

ViewId DesktopHostWindow::addLabel(const LabelDescription& label) {
    // After shutdown() callers still get a fresh id. It stands for no view, and setStringValue()
    // ignores it.
    if (!widget_) return nextView_++;
    auto* view = new QLabel(QString::fromStdString(label.text), widget_.get());
    view->setAlignment(label.alignment == kTextAlignmentCenter ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (label.font) {
        QFont font = view->font();
        font.setPointSizeF(label.font->pointSize);
        font.setWeight(label.font->weight > kFontWeightRegular ? QFont::Medium : QFont::Normal);
        view->setFont(font);
    }
    labelsBox_->addWidget(view);
    const ViewId id = nextView_++;
    labels_[id] = view;
    return id;
}

ViewId DesktopHostWindow::addButton(const ButtonDescription& button) {
    if (!widget_) return nextView_++;
    auto* view = new QPushButton(QString::fromStdString(button.title), widget_.get());
    // Keys reach the window, not the buttons: Return must not click whichever has focus.
    view->setFocusPolicy(Qt::NoFocus);
    view->setAutoDefault(false);
    const std::string action = button.action;
    // The widget is the connection's context, so no click arrives once it is deleted.
    QObject::connect(view, &QPushButton::clicked, widget_.get(), [this, action] {
        widget_->post([action](WindowResponder& r) { r.performButtonAction(action); });
    });
    const ViewId id = nextView_++;
    buttons_[id] = {view, button};
    buttonOrder_.push_back(id);
    // Laid out again after each button and each batch of constraints, so the two may come in
    // either order. Constraints add up and are not replaced.
    layOutButtons();
    return id;
}

void DesktopHostWindow::activateConstraints(const std::vector<LayoutConstraint>& constraints) {
    constraints_.insert(constraints_.end(), constraints.begin(), constraints.end());
    layOutButtons();
}

void DesktopHostWindow::layOutButtons() {
    // The layouts belong to the widget and their pointers dangle once it is gone, so this check
    // must come before buttonsBox_ is used.
    if (!widget_) return;
    while (QLayoutItem* item = buttonsBox_->takeAt(0)) delete item;  // the buttons themselves stay
    const ButtonRow row = buttonRow(buttonOrder_, constraints_);
    // at() throws for an unknown id: the row may name only buttons that were added. The stretch
    // between the two groups pushes the trailing ones to the right edge.
    for (const ViewId id : row.leading) buttonsBox_->addWidget(buttons_.at(id).first);
    buttonsBox_->addStretch();
    for (const ViewId id : row.trailing) buttonsBox_->addWidget(buttons_.at(id).first);
}

void DesktopHostWindow::beep() const {
    if (beep_) beep_();
}

void DesktopHostWindow::setStringValue(ViewId view, const std::string& text) {
    // Labels and buttons draw ids from one counter, so an id is found in at most one of the maps.
    if (const auto label = labels_.find(view); label != labels_.end()) {
        label->second->setText(QString::fromStdString(text));
    } else if (const auto button = buttons_.find(view); button != buttons_.end()) {
        button->second.first->setText(QString::fromStdString(text));
        button->second.second.title = text;
    }
}

std::optional<std::string> DesktopHostWindow::actionForKeyEquivalent(const std::string& key) const {
    // The map runs in id order, so of two buttons with the same key equivalent the one added first
    // wins.
    for (const auto& [id, button] : buttons_) {
        if (button.second.keyEquivalent == key) return button.second.action;
    }
    return std::nullopt;
}

void DesktopHostWindow::close() {
    if (widget_) widget_->closeForGood();
}

void DesktopHostWindow::makeKeyAndOrderFront() {
    // closing_ is not cleared again: a closed window can't be shown once more, and a new one has
    // to be created.
    if (!widget_ || widget_->closing_) return;
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
    widget_->setFocus();
}

std::shared_ptr<HostWindow> DesktopWindowHost::createWindow(const WindowDescription& description,
                                                           WindowResponder& responder) {
    auto window = std::make_shared<DesktopHostWindow>(description, responder, beep_);
    // Windows are held weakly, so their owners decide how long they live; entries of those already
    // gone are cleared out whenever a new one is made.
    std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
    windows_.push_back(window);
    return window;
}

void DesktopWindowHost::shutdown() {
    for (const auto& weak : windows_) {
        // A window someone still holds loses its widget here but remains a valid object whose
        // methods do nothing visible.
        if (const auto window = weak.lock()) window->shutdown();
    }
    windows_.clear();
}

}  // namespace quorvel
