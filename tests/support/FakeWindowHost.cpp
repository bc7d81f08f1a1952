/*
 * Plays both sides of a window. Calls from the code under test change the window's fields and
 * append a line to its operations, while the simulated user input goes to the responder given at
 * creation, without a line of its own. The window holds that responder by reference, so it must
 * outlive any input the test sends. The host keeps shared ownership of each window, so closed ones
 * can still be read.
 */
#include "support/FakeWindowHost.h"

#include <stdexcept>

#include "platform/Menu.h"

namespace quorvel::test {
namespace {

// Flags outside these four do not stop a key equivalent from matching in pressKey.
constexpr std::uint64_t kDeviceIndependentModifiers =
    kEventModifierFlagShift | kEventModifierFlagControl | kEventModifierFlagOption | kEventModifierFlagCommand;

// The character a key types, for the keys that serve as key equivalents.
std::string keyCharacter(std::uint16_t keyCode) {
    switch (keyCode) {
        case 36: return "\r";    // Return
        case 53: return "\x1b";  // Escape
        default: return "";
    }
}

}  // namespace

FakeHostWindow::FakeHostWindow(WindowDescription description, WindowResponder& responder, bool hasContentView)
    : description(description), responder_(responder), hasContentView_(hasContentView) {}

void FakeHostWindow::setTitle(const std::string& newTitle) {
    title = newTitle;
    operations.push_back("setTitle " + newTitle);
}

void FakeHostWindow::setReleasedWhenClosed(bool released) {
    releasedWhenClosed = released;
    operations.push_back(std::string("setReleasedWhenClosed ") + (released ? "true" : "false"));
}

void FakeHostWindow::center() {
    centered = true;
    operations.push_back("center");
}

ViewId FakeHostWindow::addLabel(const LabelDescription& label) {
    // Labels and buttons share one numbering that starts at 1: a label added first gets 1 and a
    // button after it gets 2. The ids stay unique because views only grows.
    const ViewId id = static_cast<ViewId>(views.size()) + 1;
    views.push_back(id);
    labels[id] = label;
    operations.push_back("addLabel " + std::to_string(id));
    return id;
}

ViewId FakeHostWindow::addButton(const ButtonDescription& button) {
    const ViewId id = static_cast<ViewId>(views.size()) + 1;
    views.push_back(id);
    buttons[id] = button;
    operations.push_back("addButton " + std::to_string(id));
    return id;
}

void FakeHostWindow::activateConstraints(const std::vector<LayoutConstraint>& newConstraints) {
    // Batches add up in constraints, while the operation line gives the size of this batch alone.
    constraints.insert(constraints.end(), newConstraints.begin(), newConstraints.end());
    operations.push_back("activateConstraints " + std::to_string(newConstraints.size()));
}

void FakeHostWindow::setStringValue(ViewId view, const std::string& text) {
    stringValues[view] = text;
    operations.push_back("setStringValue " + std::to_string(view) + " " + text);
}

void FakeHostWindow::close() {
    closed = true;
    keyAndFront = false;
    operations.push_back("close");
}

void FakeHostWindow::makeKeyAndOrderFront() {
    keyAndFront = true;
    operations.push_back("makeKeyAndOrderFront");
}

bool FakeHostWindow::pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    if (closed) return false;
    const std::string character = keyCharacter(keyCode);
    // Keys without a character are skipped here, or they would match a button whose key equivalent
    // is empty. Plain Return looks for a button with "\r"; Shift and Return together go straight
    // to keyDown.
    if (!character.empty() && (modifierFlags & kDeviceIndependentModifiers) == 0) {
        // The map runs in id order, so of two buttons with the same key equivalent the one added
        // first is clicked.
        for (const auto& [id, button] : buttons) {
            if (button.keyEquivalent == character) {
                responder_.performButtonAction(button.action);
                // A key taken by a button does not reach keyDown as well.
                return true;
            }
        }
    }
    responder_.keyDown(KeyEvent{keyCode, modifierFlags});
    return true;
}

bool FakeHostWindow::changeFlags(std::uint64_t modifierFlags) {
    if (closed) return false;
    // A change of modifiers has no key of its own, so the event carries key code 0.
    responder_.flagsChanged(KeyEvent{0, modifierFlags});
    return true;
}

bool FakeHostWindow::clickButton(const std::string& buttonTitle) {
    if (closed) return false;
    for (const auto& [id, button] : buttons) {
        if (button.title == buttonTitle) {
            responder_.performButtonAction(button.action);
            return true;
        }
    }
    return false;
}

bool FakeHostWindow::clickCloseButton() {
    if (closed) return false;
    // Only tells the responder. The window counts as open until close is called on it.
    responder_.closeButtonClicked();
    return true;
}

std::string FakeHostWindow::text(ViewId view) const {
    // The lookup asks whether a value was set, not whether it has text, so a label set to an empty
    // string reads as empty and not as its initial text.
    if (const auto value = stringValues.find(view); value != stringValues.end()) return value->second;
    if (const auto label = labels.find(view); label != labels.end()) return label->second.text;
    if (const auto button = buttons.find(view); button != buttons.end()) return button->second.title;
    return "";
}

std::shared_ptr<HostWindow> FakeWindowHost::createWindow(const WindowDescription& description,
                                                         WindowResponder& responder) {
    // The flag is read once per window, so changing it later affects new windows only.
    auto window = std::make_shared<FakeHostWindow>(description, responder, !withoutContentView);
    window->operations.push_back("create");
    windows.push_back(window);
    return window;
}

FakeHostWindow& FakeWindowHost::lastWindow() const {
    if (windows.empty()) throw std::logic_error("FakeWindowHost: no window was created");
    return *windows.back();
}

}  // namespace quorvel::test
