#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowHost.h"

namespace quorvel::test {

// One window of the fake host. Records every call in order and lets the test
// act as the user: type keys, change modifiers, click buttons and the title
// bar's close button. A closed window takes no more events.
class FakeHostWindow : public HostWindow {
public:
    FakeHostWindow(WindowDescription description, WindowResponder& responder, bool hasContentView);

    bool hasContentView() const override { return hasContentView_; }
    void setTitle(const std::string& title) override;
    void setReleasedWhenClosed(bool released) override;
    void center() override;
    ViewId addLabel(const LabelDescription& label) override;
    ViewId addButton(const ButtonDescription& button) override;
    void activateConstraints(const std::vector<LayoutConstraint>& constraints) override;
    void setStringValue(ViewId view, const std::string& text) override;
    void close() override;
    void makeKeyAndOrderFront() override;

    // The user types a key. With no modifier held, a button whose key
    // equivalent is that key (Return, Escape) is clicked instead, as a window
    // does. Answers whether the window took the event.
    bool pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags = 0);
    bool changeFlags(std::uint64_t modifierFlags);
    bool clickButton(const std::string& title);
    bool clickCloseButton();

    // The text a view shows now: its last string value, else its initial text.
    std::string text(ViewId view) const;

    // What the test reads.
    WindowDescription description;
    std::vector<std::string> operations;  // "setTitle …", "center", "addLabel 1", "close", …
    std::string title;
    bool releasedWhenClosed = true;
    bool centered = false;
    bool keyAndFront = false;
    bool closed = false;
    std::vector<ViewId> views;  // in the order they were added
    std::map<ViewId, LabelDescription> labels;
    std::map<ViewId, ButtonDescription> buttons;
    std::vector<LayoutConstraint> constraints;
    std::map<ViewId, std::string> stringValues;

private:
    WindowResponder& responder_;
    bool hasContentView_;
};

// Creates fake windows and keeps each for the test to inspect.
class FakeWindowHost : public WindowHost {
public:
    std::shared_ptr<HostWindow> createWindow(const WindowDescription& description,
                                             WindowResponder& responder) override;

    // The most recently created window; the test must have caused one.
    FakeHostWindow& lastWindow() const;

    bool withoutContentView = false;  // windows created from now on have no content view
    std::vector<std::shared_ptr<FakeHostWindow>> windows;
};

}  // namespace quorvel::test
