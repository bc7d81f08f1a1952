#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <memory>

#include "platform/WindowHost.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace quorvel {

class DesktopHostWindow;

// The widget behind a host window: it turns Qt's key, button and close
// events into the responder's calls, on a later turn of the loop.
class HostWidget final : public QWidget {
public:
    HostWidget(DesktopHostWindow& window, WindowResponder& responder);
    void closeForGood();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DesktopHostWindow;
    void post(std::function<void(WindowResponder&)> call);

    DesktopHostWindow& window_;
    WindowResponder& responder_;
    bool closing_ = false;
};

// A window of the recorder's kind, of a fixed size: labels stacked above a
// row of buttons. Labels appear in the order they were added; the buttons
// where the layout constraints hold them (left, or right in a chain), the
// rest in the order they were added.
class DesktopHostWindow final : public HostWindow {
public:
    DesktopHostWindow(const WindowDescription& description, WindowResponder& responder,
                      std::function<void()> beep);
    ~DesktopHostWindow() override;

    bool hasContentView() const override { return true; }
    void setTitle(const std::string& title) override;
    void setReleasedWhenClosed(bool) override {}
    void center() override;
    ViewId addLabel(const LabelDescription& label) override;
    ViewId addButton(const ButtonDescription& button) override;
    void activateConstraints(const std::vector<LayoutConstraint>& constraints) override;
    void setStringValue(ViewId view, const std::string& text) override;
    void close() override;
    void makeKeyAndOrderFront() override;

    // Drops the widget while the QApplication still exists; the window may
    // outlive it inside the program's controller.
    void shutdown();
    HostWidget* widget() { return widget_.get(); }
    const std::vector<LayoutConstraint>& constraints() const { return constraints_; }
    // The action of the button whose key equivalent is this text, if any.
    std::optional<std::string> actionForKeyEquivalent(const std::string& key) const;
    void beep() const;

private:
    void layOutButtons();

    std::unique_ptr<HostWidget> widget_;
    QBoxLayout* labelsBox_ = nullptr;
    QBoxLayout* buttonsBox_ = nullptr;
    std::map<ViewId, QLabel*> labels_;
    std::map<ViewId, std::pair<QPushButton*, ButtonDescription>> buttons_;
    std::vector<ViewId> buttonOrder_;
    std::vector<LayoutConstraint> constraints_;
    std::function<void()> beep_;
    ViewId nextView_ = 1;
};

class DesktopWindowHost final : public WindowHost {
public:
    // The beep refuses a key that cannot be recorded.
    explicit DesktopWindowHost(std::function<void()> beep) : beep_(std::move(beep)) {}
    std::shared_ptr<HostWindow> createWindow(const WindowDescription& description,
                                             WindowResponder& responder) override;
    void shutdown();

private:
    std::function<void()> beep_;
    std::vector<std::weak_ptr<DesktopHostWindow>> windows_;
};

}  // namespace quorvel
