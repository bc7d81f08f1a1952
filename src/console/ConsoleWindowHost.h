#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowHost.h"

namespace quorvel {

class TerminalInput;

// A window drawn as text: its title, its labels and its buttons, each with a
// key. The user types a key combination ("cmd+shift+k", "ctrl+alt+space"),
// which reaches the responder as the modifiers going down and the key being
// pressed, or a button's key, or Enter and Escape for the buttons whose key
// equivalents they are, or "x" for the title bar's close button.
class ConsoleTexts;

class ConsoleHostWindow final : public HostWindow, public std::enable_shared_from_this<ConsoleHostWindow> {
public:
    ConsoleHostWindow(TerminalInput& input, WindowResponder& responder, std::shared_ptr<const ConsoleTexts> texts);
    ~ConsoleHostWindow() override;

    bool hasContentView() const override { return true; }
    void setTitle(const std::string& title) override { title_ = title; }
    void setReleasedWhenClosed(bool) override {}
    void center() override {}
    ViewId addLabel(const LabelDescription& label) override;
    ViewId addButton(const ButtonDescription& button) override;
    void activateConstraints(const std::vector<LayoutConstraint>& constraints) override;
    void setStringValue(ViewId view, const std::string& text) override;
    void close() override;
    void makeKeyAndOrderFront() override;

    // The key event a typed combination stands for: modifier names (cmd,
    // command, super, ctrl, control, alt, opt, option, shift) and one key
    // named as the shortcut texts name it, joined by "+", any case.
    static std::optional<KeyEvent> parseCombination(const std::string& text);

private:
    void handle(const std::string& line);
    void show() const;
    // The key that clicks each button: its title's first letter when no other
    // button shares it, else its number; in the order the window places them.
    std::vector<std::pair<std::string, ViewId>> buttonKeys() const;

    TerminalInput& input_;
    WindowResponder& responder_;
    std::shared_ptr<const ConsoleTexts> texts_;
    std::string title_;
    std::vector<ViewId> order_;
    std::map<ViewId, std::string> labels_;
    std::map<ViewId, ButtonDescription> buttons_;
    std::vector<LayoutConstraint> constraints_;
    std::optional<int> handlerId_;
    bool closed_ = false;
    ViewId nextView_ = 1;
};

class ConsoleWindowHost final : public WindowHost {
public:
    ConsoleWindowHost(TerminalInput& input, std::shared_ptr<const ConsoleTexts> texts)
        : input_(input), texts_(std::move(texts)) {}
    std::shared_ptr<HostWindow> createWindow(const WindowDescription& description,
                                             WindowResponder& responder) override;

private:
    TerminalInput& input_;
    std::shared_ptr<const ConsoleTexts> texts_;
};

}  // namespace quorvel
