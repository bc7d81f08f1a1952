/*
 * Plays a window on the terminal: labels and buttons are collected under ids, show prints them,
 * and typed lines become calls on the responder. While the window is shown its handler sits on the
 * terminal input, and handle tries Enter, Escape, "x", the button keys and then a key combination,
 * in that order. The button keys are worked out afresh for drawing and for reading, so both agree
 * as long as the buttons stay the same. Once closed, a window cannot be shown again.
 */
#include "console/ConsoleWindowHost.h"

#include <algorithm>
#include <cctype>

#include "console/TerminalInput.h"
#include "platform/Menu.h"
#include "settings/HotKeyText.h"
#include "console/ConsoleTexts.h"
#include "platform/ButtonOrder.h"
#include "platform/DisplayText.h"

namespace quorvel {
namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::uint64_t> modifierFlag(const std::string& name) {
    if (name == "cmd" || name == "command" || name == "super") return kEventModifierFlagCommand;
    if (name == "ctrl" || name == "control") return kEventModifierFlagControl;
    if (name == "alt" || name == "opt" || name == "option") return kEventModifierFlagOption;
    if (name == "shift") return kEventModifierFlagShift;
    return std::nullopt;
}

}  // namespace

// The input and the responder are held by reference, so both must outlive the window.
ConsoleHostWindow::ConsoleHostWindow(TerminalInput& input, WindowResponder& responder,
                                     std::shared_ptr<const ConsoleTexts> texts)
    : input_(input), responder_(responder), texts_(std::move(texts)) {}

ConsoleHostWindow::~ConsoleHostWindow() {
    if (handlerId_) input_.pop(*handlerId_);
}

ViewId ConsoleHostWindow::addLabel(const LabelDescription& label) {
    // Labels and buttons draw from one counter, so an id belongs to one map only, and order_ can
    // mix both kinds.
    const ViewId id = nextView_++;
    labels_[id] = label.text;
    order_.push_back(id);
    return id;
}

ViewId ConsoleHostWindow::addButton(const ButtonDescription& button) {
    const ViewId id = nextView_++;
    buttons_[id] = button;
    order_.push_back(id);
    return id;
}

void ConsoleHostWindow::setStringValue(ViewId view, const std::string& text) {
    if (labels_.count(view)) {
        labels_[view] = text;
    } else if (buttons_.count(view)) {
        buttons_[view].title = text;
    }
    // While the window is shown, the new text is printed on a line of its own instead of drawing
    // the window again; before that, only the stored text changes.
    if (handlerId_) printLine("  \u2192 " + displayText(text));
}

std::optional<KeyEvent> ConsoleHostWindow::parseCombination(const std::string& text) {
    KeyEvent event;
    std::optional<std::uint16_t> key;
    std::size_t start = 0;
    const std::string input = lowered(text);
    // The bound includes the size itself so that a trailing "+" yields an empty last part: "cmd+"
    // is refused, and so is an empty text. "ctrl+shift+k" collects two flags and then the key's
    // code.
    while (start <= input.size()) {
        auto end = input.find('+', start);
        // "cmd++" names the plus key's neighbour "=" no better than "=" does: keep it simple.
        if (end == std::string::npos) end = input.size();
        const std::string part = input.substr(start, end - start);
        start = end + 1;
        if (part.empty()) return std::nullopt;
        if (const auto flag = modifierFlag(part)) {
            event.modifierFlags |= *flag;
            continue;
        }
        if (key) return std::nullopt;  // two keys
        for (const auto& [code, name] : keyNameTable()) {
            if (lowered(name) == part) key = static_cast<std::uint16_t>(code);
        }
        if (!key) return std::nullopt;
    }
    // Modifiers alone, such as "cmd", do not make a key event.
    if (!key) return std::nullopt;
    event.keyCode = *key;
    return event;
}

void ConsoleHostWindow::activateConstraints(const std::vector<LayoutConstraint>& constraints) {
    // Constraints add up over the calls; here they only decide the order in which buttonKeys
    // places the buttons.
    constraints_.insert(constraints_.end(), constraints.begin(), constraints.end());
}

std::vector<std::pair<std::string, ViewId>> ConsoleHostWindow::buttonKeys() const {
    // Counts the first letters over all buttons before any key is given out, so that a shared
    // letter is refused to each of its buttons and not just to the later ones. Cancel, Clear and
    // Save, added in that order, get "1", "2" and "s".
    std::map<std::string, int> uses;
    for (const auto& [id, button] : buttons_) {
        if (!button.title.empty()) ++uses[lowered(button.title.substr(0, 1))];
    }
    std::vector<ViewId> added;
    for (const ViewId id : order_) {
        if (buttons_.count(id)) added.push_back(id);
    }
    const ButtonRow row = buttonRow(added, constraints_);
    std::vector<ViewId> placed = row.leading;
    placed.insert(placed.end(), row.trailing.begin(), row.trailing.end());
    std::vector<std::pair<std::string, ViewId>> keys;
    for (const ViewId id : placed) {
        // Numbers stay those of the order the buttons were added in.
        const auto number = std::find(added.begin(), added.end(), id) - added.begin() + 1;
        const std::string& title = buttons_.at(id).title;
        const std::string letter = title.empty() ? "" : lowered(title.substr(0, 1));
        // "x" is left out because handle takes it for the close button before it looks at the
        // button keys. A title that starts with a digit gets its number too, so it cannot claim
        // another button's.
        const bool usable = letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0])) &&
                            letter != "x" && uses[letter] == 1;
        keys.emplace_back(usable ? letter : std::to_string(number), id);
    }
    return keys;
}

void ConsoleHostWindow::show() const {
    printLine("");
    printLine("\u250C\u2500 " + displayText(title_));
    for (const ViewId id : order_) {
        if (const auto label = labels_.find(id); label != labels_.end()) printLine("\u2502 " + displayText(label->second));
    }
    std::string line = "\u2502";
    for (const auto& [key, id] : buttonKeys()) line += "  [" + key + "] " + displayText(buttons_.at(id).title);
    printLine(line);
    printLine("\u2514\u2500 " + (*texts_)("console.window.prompt"));
}

void ConsoleHostWindow::makeKeyAndOrderFront() {
    if (closed_ || handlerId_) return;
    // The input gets only a weak pointer, so the handler does not keep the window alive; the
    // locked one holds it while a line is handled, even if its owner lets go meanwhile. This needs
    // a window owned by a shared_ptr, as createWindow makes it.
    std::weak_ptr<ConsoleHostWindow> weak = weak_from_this();
    handlerId_ = input_.push({[weak](const std::string& line) {
                                  if (auto self = weak.lock()) self->handle(line);
                              },
                              [weak] {
                                  if (auto self = weak.lock()) self->show();
                              }});
    show();
}

void ConsoleHostWindow::close() {
    // Set even when the window was never shown, so a later makeKeyAndOrderFront does nothing.
    closed_ = true;
    if (!handlerId_) return;
    const int id = *handlerId_;
    handlerId_.reset();
    input_.pop(id);
}

void ConsoleHostWindow::handle(const std::string& line) {
    if (closed_) return;
    auto clickWithEquivalent = [this](const std::string& equivalent) {
        // Buttons are visited by id, so of two with the same key equivalent the one added first is
        // clicked.
        for (const auto& [id, button] : buttons_) {
            if (button.keyEquivalent == equivalent) {
                const std::string action = button.action;
                responder_.performButtonAction(action);
                return true;
            }
        }
        return false;
    };
    if (line.empty()) {
        if (!clickWithEquivalent("\r")) show();
        return;
    }
    if (line == "\x1b") {
        // Escape falls back to the close button when no button claims it, whereas Enter without a
        // button only draws the window again.
        if (!clickWithEquivalent("\x1b")) responder_.closeButtonClicked();
        return;
    }
    if (lowered(line) == "x") {
        responder_.closeButtonClicked();
        return;
    }
    const auto keys = buttonKeys();
    // Button keys come before combinations: with a Save button on "s", typing "s" clicks it and
    // does not send the key.
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& key) { return key.first == lowered(line); });
    if (found != keys.end()) {
        const std::string action = buttons_.at(found->second).action;
        responder_.performButtonAction(action);
        return;
    }
    const auto event = parseCombination(line);
    if (!event) {
        printLine("  " + (*texts_)("console.window.not_combination", {displayText(line)}));
        return;
    }
    // As a keyboard does it: the modifiers go down, the key is pressed, all is let go.
    if (event->modifierFlags != 0) responder_.flagsChanged({0, event->modifierFlags});
    // The responder may close the window in either call, and then the rest of the sequence is
    // dropped. For "cmd+k" it gets the Command flag, the key with that flag, then flags of zero; a
    // plain key skips the first step.
    if (closed_) return;
    responder_.keyDown(*event);
    if (closed_) return;
    responder_.flagsChanged({0, 0});
}

std::shared_ptr<HostWindow> ConsoleWindowHost::createWindow(const WindowDescription&, WindowResponder& responder) {
    return std::make_shared<ConsoleHostWindow>(input_, responder, texts_);
}

}  // namespace quorvel
