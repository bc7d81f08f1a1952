/*
 * Turns key and modifier events into a candidate shortcut, shows it as it forms and passes it to
 * the owner on Save. The constructor registers this object as the window's responder, builds the
 * controls and loads the stored shortcut. After that, key presses, newly pressed modifiers and
 * Reset replace the recorded pair and refresh the label, and Save checks the pair before handing
 * it on. The modifiers held right now are tracked apart from the recorded ones, so releasing the
 * keys does not wipe a finished combination.
 */
#include "hotkey/HotKeyRecorderWindow.h"

#include <vector>

#include "platform/Localizer.h"
#include "platform/Menu.h"
#include "platform/SystemServices.h"
#include "settings/HotKeyText.h"
#include "settings/Settings.h"

namespace quorvel {
namespace {

// These strings travel to the host in the button descriptions and come back in
// performButtonAction, which tells the buttons apart by comparing this text.
constexpr const char* kSaveAction = "saveClicked";
constexpr const char* kCancelAction = "cancelClicked";
constexpr const char* kResetAction = "resetClicked";

// A shortcut needs Command or Control; Option and Shift alone would take
// ordinary typing away from every other application.
bool hasCommandOrControl(std::uint32_t mask) { return (mask & (kCmdKeyMask | kControlKeyMask)) != 0; }

ButtonDescription button(std::string title, std::string action, std::string keyEquivalent) {
    ButtonDescription description;
    description.title = std::move(title);
    description.action = std::move(action);
    // Placement comes from the constraints in setupUI; constraints generated from the frame would
    // conflict with them.
    description.translatesAutoresizingMaskIntoConstraints = false;
    description.bezelStyle = kBezelStyleRounded;
    description.keyEquivalent = std::move(keyEquivalent);
    return description;
}

}  // namespace

HotKeyRecorderWindow::HotKeyRecorderWindow(Platform platform, Settings& settings)
    : platform_(std::move(platform)), settings_(settings) {
    WindowDescription description;
    description.width = kWidth;
    description.height = kHeight;
    description.styleMask = kWindowStyleMaskTitled | kWindowStyleMaskClosable;
    description.backing = kBackingStoreBuffered;
    description.defer = false;
    window_ = platform_.windows->createWindow(description, *this);
    window_->setTitle(L("hotkey.window_title"));
    // The owner's reference decides the window's lifetime, not closing it.
    window_->setReleasedWhenClosed(false);
    window_->center();
    // Order matters: setupUI creates the label and loads the recorded pair, and updateKeyLabel
    // needs both.
    setupUI();
    updateKeyLabel();
}

std::string HotKeyRecorderWindow::L(const std::string& key) const {
    return platform_.localizer->localizedString(key);
}

void HotKeyRecorderWindow::setupUI() {
    // Without a content view the view ids stay empty and the recorded pair stays 0, so the stored
    // shortcut is not loaded either.
    if (!window_->hasContentView()) return;

    LabelDescription instruction;
    instruction.text = L("hotkey.instruction");
    instruction.translatesAutoresizingMaskIntoConstraints = false;
    instruction.alignment = kTextAlignmentCenter;
    instructionLabel_ = window_->addLabel(instruction);

    LabelDescription key;
    key.translatesAutoresizingMaskIntoConstraints = false;
    key.alignment = kTextAlignmentCenter;
    key.font = FontDescription{24, kFontWeightMedium};
    key.textColor = kColorLabel;
    keyLabel_ = window_->addLabel(key);

    // The key equivalents let Return save and Escape cancel without the mouse.
    saveButton_ = window_->addButton(button(L("hotkey.save"), kSaveAction, "\r"));
    cancelButton_ = window_->addButton(button(L("hotkey.cancel"), kCancelAction, "\x1b"));
    resetButton_ = window_->addButton(button(L("hotkey.reset"), kResetAction, ""));

    using A = LayoutAnchor;
    const ViewId content = kContentView;
    // Offsets grow to the right and downwards, so the negative ones pull a view inwards: in
    // content 350 wide, Save ends at 330, and Cancel ends 10 before Save begins.
    window_->activateConstraints(std::vector<LayoutConstraint>{
        {*instructionLabel_, A::top, content, A::top, 20},
        {*instructionLabel_, A::centerX, content, A::centerX, 0},
        {*keyLabel_, A::top, *instructionLabel_, A::bottom, 20},
        {*keyLabel_, A::centerX, content, A::centerX, 0},
        {*keyLabel_, A::height, std::nullopt, A::none, 40},
        {*resetButton_, A::bottom, content, A::bottom, -20},
        {*resetButton_, A::leading, content, A::leading, 20},
        {*cancelButton_, A::bottom, content, A::bottom, -20},
        {*cancelButton_, A::trailing, *saveButton_, A::leading, -10},
        {*saveButton_, A::bottom, content, A::bottom, -20},
        {*saveButton_, A::trailing, content, A::trailing, -20},
    });

    // The accessors give 5 and 0x900 for stored values below 1.
    recordedKeyCode_ = settings_.customHotKeyCode();
    recordedModifiers_ = settings_.customHotKeyModifiers();
}

void HotKeyRecorderWindow::updateKeyLabel() {
    // The label is missing when setupUI returned early.
    if (!keyLabel_) return;
    // While no key is recorded the label shows the held modifiers alone.
    const std::string text = platform_.localizer->keyCombinationText(
        recordedModifiers_, recordedKeyCode_ != 0 ? keyName(recordedKeyCode_) : std::string());
    window_->setStringValue(*keyLabel_, text.empty() ? L("hotkey.press_keys") : text);
}

void HotKeyRecorderWindow::makeKeyAndOrderFront() { window_->makeKeyAndOrderFront(); }

// Builds the mask bit by bit: Option (0x800) and Command (0x100) together give 0x900, the form in
// which shortcuts are stored and registered.
std::uint32_t HotKeyRecorderWindow::carbonModifierMask(std::uint64_t modifierFlags) {
    std::uint32_t mask = 0;
    if (modifierFlags & kEventModifierFlagControl) mask |= kControlKeyMask;
    if (modifierFlags & kEventModifierFlagOption) mask |= kOptionKeyMask;
    if (modifierFlags & kEventModifierFlagShift) mask |= kShiftKeyMask;
    if (modifierFlags & kEventModifierFlagCommand) mask |= kCmdKeyMask;
    return mask;
}

void HotKeyRecorderWindow::keyDown(const KeyEvent& event) {
    const std::uint32_t mask = carbonModifierMask(event.modifierFlags);
    // A refused key leaves the recorded combination and the label as they were.
    if (!hasCommandOrControl(mask)) {
        platform_.system->beep();
        return;
    }
    // Any key is taken, also one the key table cannot name.
    recordedKeyCode_ = event.keyCode;
    recordedModifiers_ = mask;
    // Keeps the held state in step with the key event, so that a later flags event with the same
    // modifiers does not look like a new press and clear the key.
    heldModifiers_ = mask;
    updateKeyLabel();
}

void HotKeyRecorderWindow::flagsChanged(const KeyEvent& event) {
    const std::uint32_t mask = carbonModifierMask(event.modifierFlags);
    // Finds bits that were not held before. Going from Command (0x100) to Command and Shift
    // (0x300) leaves 0x200, a new press; going back leaves 0, a release.
    const bool pressedAnother = (mask & ~heldModifiers_) != 0;
    // Updated before the early return, so a modifier that was released counts as new when it is
    // pressed again.
    heldModifiers_ = mask;
    // Letting go of modifiers, one by one or all at once, keeps what was
    // recorded: X11 reports each release on its own. Pressing one more starts
    // a new combination.
    if (!pressedAnother) return;
    recordedModifiers_ = mask;
    // The old key does not belong to the new combination; until another key arrives, Save refuses.
    recordedKeyCode_ = 0;
    updateKeyLabel();
}

void HotKeyRecorderWindow::performButtonAction(const std::string& action) {
    if (action == kSaveAction) {
        saveClicked();
    } else if (action == kCancelAction) {
        cancelClicked();
    } else if (action == kResetAction) {
        resetClicked();
    }
}

void HotKeyRecorderWindow::closeButtonClicked() { cancelClicked(); }

void HotKeyRecorderWindow::saveClicked() {
    // Modifiers alone are not a shortcut: the window stays open and the recorded state is kept, so
    // the user can go on.
    if (!hasCommandOrControl(recordedModifiers_) || recordedKeyCode_ == 0) {
        platform_.system->beep();
        return;
    }
    // Copies, so that the window closes even if the owner lets go of it in onSave.
    const auto window = window_;
    const auto onSaveCopy = onSave;
    if (onSaveCopy) onSaveCopy(recordedKeyCode_, recordedModifiers_);
    window->close();
}

void HotKeyRecorderWindow::cancelClicked() { window_->close(); }

// Changes only the recorded pair; the default reaches the owner when the user presses Save. The
// held modifiers stay, as they describe the keyboard and not the choice.
void HotKeyRecorderWindow::resetClicked() {
    recordedKeyCode_ = kDefaultHotKeyCode;
    recordedModifiers_ = kDefaultHotKeyModifiers;
    updateKeyLabel();
}

}  // namespace quorvel
