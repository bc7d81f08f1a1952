/*
 * Drives the window that records a new hot key on top of a fake platform. The fixture opens the
 * recorder as its owner would; the tests then send key, modifier and button events to the fake
 * window and read back the label, the reported saves, the beeps and whether the window closed. The
 * recorder only reports a shortcut through onSave and leaves storing it to the owner. The fake
 * platform keeps the window, so it can still be asked after the recorder is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "hotkey/HotKeyRecorderWindow.h"
#include "platform/Menu.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"

namespace quorvel {
namespace {

// These are the flags as events carry them. Saved masks use another encoding, in which Command is
// 256, Shift 512, Option 2048 and Control 4096, so Option-Command is saved as 2048 + 256 = 2304.
constexpr std::uint64_t kCmd = kEventModifierFlagCommand;
constexpr std::uint64_t kCtrl = kEventModifierFlagControl;
constexpr std::uint64_t kOpt = kEventModifierFlagOption;
constexpr std::uint64_t kShift = kEventModifierFlagShift;
constexpr std::uint64_t kCapsLock = 1ull << 16;
constexpr std::uint64_t kFn = 1ull << 23;

// The views in the order the window adds them.
constexpr ViewId kInstruction = 1;
constexpr ViewId kKeyLabel = 2;
constexpr ViewId kSave = 3;
constexpr ViewId kCancel = 4;
constexpr ViewId kReset = 5;

using Saves = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

class HotKeyRecorderWindowTest : public ::testing::Test {
protected:
    // The settings and the recorder are built on this fake, so it must be declared first: members
    // are destroyed in reverse order, and it has to outlive them.
    test::FakePlatform fake;
    Settings settings{fake.platform()};
    std::unique_ptr<HotKeyRecorderWindow> recorder;
    Saves saves;

    // Opens the window as the controller does.
    void open() {
        recorder = std::make_unique<HotKeyRecorderWindow>(fake.platform(), settings);
        // Set after construction, so nothing the constructor does can reach the handler. The
        // assignment above destroys any earlier recorder, which lets one test open several windows
        // in turn.
        recorder->onSave = [this](std::uint32_t code, std::uint32_t modifiers) { saves.emplace_back(code, modifiers); };
        recorder->makeKeyAndOrderFront();
    }

    test::FakeHostWindow& window() { return fake.windows->lastWindow(); }
    std::string keyLabel() { return window().text(kKeyLabel); }
};

// The log fixes the order: the stored shortcut goes into view 2 after the controls and their
// eleven constraints are in place, and before the window comes to the front.
TEST_F(HotKeyRecorderWindowTest, ConstructionBuildsTheWindowInOrder) {
    open();
    const WindowDescription& d = window().description;
    EXPECT_EQ(std::tuple(d.x, d.y, d.width, d.height), std::tuple(0.0, 0.0, 350.0, 180.0));
    EXPECT_EQ(d.styleMask, 3u);  // titled and closable only
    EXPECT_EQ(d.backing, 2);
    EXPECT_FALSE(d.defer);
    EXPECT_EQ(window().operations,
              (std::vector<std::string>{"create", "setTitle Global Hot Key", "setReleasedWhenClosed false", "center",
                                        "addLabel 1", "addLabel 2", "addButton 3", "addButton 4", "addButton 5",
                                        "activateConstraints 11", "setStringValue 2 \u2325\u2318G",
                                        "makeKeyAndOrderFront"}));
}

TEST_F(HotKeyRecorderWindowTest, ControlsAndTheirConstraints) {
    open();
    const auto& instruction = window().labels.at(kInstruction);
    EXPECT_EQ(instruction.text, "Press the new shortcut (with \u2318 or \u2303):");
    EXPECT_FALSE(instruction.translatesAutoresizingMaskIntoConstraints);
    EXPECT_EQ(instruction.alignment, kTextAlignmentCenter);
    EXPECT_FALSE(instruction.font);

    const auto& key = window().labels.at(kKeyLabel);
    EXPECT_EQ(key.text, "");
    EXPECT_FALSE(key.translatesAutoresizingMaskIntoConstraints);
    EXPECT_EQ(key.alignment, kTextAlignmentCenter);
    ASSERT_TRUE(key.font);
    EXPECT_EQ(key.font->pointSize, 24.0);
    EXPECT_EQ(key.font->weight, kFontWeightMedium);
    EXPECT_EQ(key.textColor, std::optional<std::string>("labelColor"));

    const struct {
        ViewId view;
        const char* title;
        const char* action;
        const char* keyEquivalent;
    } buttons[] = {
        {kSave, "Save", "saveClicked", "\r"},
        {kCancel, "Cancel", "cancelClicked", "\x1b"},
        {kReset, "Reset", "resetClicked", ""},
    };
    for (const auto& b : buttons) {
        const auto& button = window().buttons.at(b.view);
        EXPECT_EQ(button.title, b.title);
        EXPECT_EQ(button.action, b.action);
        EXPECT_EQ(button.keyEquivalent, b.keyEquivalent) << b.title;
        EXPECT_EQ(button.bezelStyle, kBezelStyleRounded);
        EXPECT_FALSE(button.translatesAutoresizingMaskIntoConstraints);
    }

    using A = LayoutAnchor;
    // Compared as a vector, so the order counts too. Bottom and trailing constants are negative
    // because the views lie inside those edges: Cancel ends 10 points before Save begins, and Save
    // ends 20 before the content view does.
    const std::vector<LayoutConstraint> expected{
        {kInstruction, A::top, kContentView, A::top, 20},
        {kInstruction, A::centerX, kContentView, A::centerX, 0},
        {kKeyLabel, A::top, kInstruction, A::bottom, 20},
        {kKeyLabel, A::centerX, kContentView, A::centerX, 0},
        {kKeyLabel, A::height, std::nullopt, A::none, 40},
        {kReset, A::bottom, kContentView, A::bottom, -20},
        {kReset, A::leading, kContentView, A::leading, 20},
        {kCancel, A::bottom, kContentView, A::bottom, -20},
        {kCancel, A::trailing, kSave, A::leading, -10},
        {kSave, A::bottom, kContentView, A::bottom, -20},
        {kSave, A::trailing, kContentView, A::trailing, -20},
    };
    EXPECT_EQ(window().constraints, expected);
}

// One event of a story. The switch in the test reads only what the kind needs: code and flags for
// a key, flags alone for a modifier change, the title for a click.
struct Step {
    enum Kind { key, flags, click, closeBox } kind;
    std::uint16_t code = 0;
    std::uint64_t modifierFlags = 0;
    const char* button = "";
};
Step key(std::uint16_t code, std::uint64_t flags) { return {Step::key, code, flags}; }
Step flags(std::uint64_t flags) { return {Step::flags, 0, flags}; }
Step click(const char* button) { return {Step::click, 0, 0, button}; }
Step closeBox() { return {Step::closeBox}; }

// Once a key is recorded, letting modifiers go leaves the shortcut as it was: after
// Option-Command-G, a change to Command alone still saves 5 with 2304. Adding a modifier after a
// release discards the key, so Command and then Command-Shift shows both signs, but Save beeps for
// want of a key. Option-K, with neither Command nor Control, beeps and leaves the previous
// shortcut on show.
TEST_F(HotKeyRecorderWindowTest, KeyStories) {
    const struct {
        const char* story;
        std::vector<Step> steps;
        std::string label;
        Saves saves;
        int beeps;
        bool closed;
    } stories[] = {
        {"Save right away", {click("Save")}, "\u2325\u2318G", {{5, 2304}}, 0, true},
        {"Command-Shift-K", {flags(kCmd | kShift), key(40, kCmd | kShift), click("Save")}, "\u21E7\u2318K",
         {{40, 768}}, 0, true},
        {"Option-K beeps", {key(40, kOpt)}, "\u2325\u2318G", {}, 1, false},
        {"Control alone, then Save beeps", {flags(kCtrl), click("Save")}, "\u2303", {}, 1, false},
        {"releasing one of two modifiers", {flags(kOpt | kCmd), key(5, kOpt | kCmd), flags(kCmd), click("Save")},
         "\u2325\u2318G", {{5, 2304}}, 0, true},
        {"Control-Shift-K released one key at a time",
         {flags(kCtrl), flags(kCtrl | kShift), key(40, kCtrl | kShift), flags(kCtrl), flags(0), click("Save")},
         "\u2303\u21E7K", {{40, 4608}}, 0, true},
        {"a modifier pressed after a release starts anew",
         {flags(kOpt | kCmd), key(5, kOpt | kCmd), flags(kCmd), flags(kCmd | kShift), click("Save")}, "\u21E7\u2318",
         {}, 1, false},
        {"releasing both at once", {flags(kOpt | kCmd), key(5, kOpt | kCmd), flags(0), click("Save")},
         "\u2325\u2318G", {{5, 2304}}, 0, true},
        {"code 0 is no key", {key(0, kCmd), click("Save")}, "\u2318", {}, 1, false},
        {"a key the table lacks", {key(96, kCmd), click("Save")}, "\u2318?", {{96, 256}}, 0, true},
        {"Caps Lock and Fn are ignored", {key(40, kCtrl | kCapsLock | kFn), click("Save")}, "\u2303K",
         {{40, 4096}}, 0, true},
        {"Reset, then Cancel", {key(40, kCmd), click("Reset"), click("Cancel")}, "\u2325\u2318G", {}, 0, true},
        {"Return saves", {key(40, kCmd), key(36, 0)}, "\u2318K", {{40, 256}}, 0, true},
        {"Escape cancels", {key(40, kCmd), key(53, 0)}, "\u2318K", {}, 0, true},
        {"the title bar's close button cancels", {closeBox()}, "\u2325\u2318G", {}, 0, true},
    };
    for (const auto& s : stories) {
        SCOPED_TRACE(s.story);
        // The list and the fake outlive each story, so saves and beeps start again here. The
        // stored shortcut needs no reset because the recorder does not write it.
        saves.clear();
        fake.system->beeps = 0;
        open();
        for (const Step& step : s.steps) {
            switch (step.kind) {
                case Step::key: EXPECT_TRUE(window().pressKey(step.code, step.modifierFlags)); break;
                case Step::flags: EXPECT_TRUE(window().changeFlags(step.modifierFlags)); break;
                case Step::click: EXPECT_TRUE(window().clickButton(step.button)); break;
                case Step::closeBox: EXPECT_TRUE(window().clickCloseButton()); break;
            }
        }
        EXPECT_EQ(keyLabel(), s.label);
        EXPECT_EQ(saves, s.saves);
        EXPECT_EQ(fake.system->beeps, s.beeps);
        EXPECT_EQ(window().closed, s.closed);
    }
}

// Save reports 40, the code read when the window opened, although the setting is 12 by then. It
// stays 12 afterwards because the result goes to onSave and nowhere else.
TEST_F(HotKeyRecorderWindowTest, TheStoredShortcutIsReadOnceAndNeverWritten) {
    settings.setCustomHotKeyCode(40);
    settings.setCustomHotKeyModifiers(0x1200);
    open();
    EXPECT_EQ(keyLabel(), "\u2303\u21E7K");
    settings.setCustomHotKeyCode(12);
    EXPECT_TRUE(window().clickButton("Save"));
    EXPECT_EQ(saves, (Saves{{40, 0x1200}}));
    EXPECT_EQ(settings.customHotKeyCode(), 12u);
}

// Save has to check for a missing handler before calling it. The shortcut itself is valid, so the
// window closes without a beep.
TEST_F(HotKeyRecorderWindowTest, SaveWithoutAnOwnerHandlerStillCloses) {
    open();
    recorder->onSave = nullptr;
    EXPECT_TRUE(window().clickButton("Save"));
    EXPECT_TRUE(window().closed);
    EXPECT_EQ(fake.system->beeps, 0);
}

TEST_F(HotKeyRecorderWindowTest, TheOwnerMayLetGoOfTheWindowWhileSaving) {
    open();
    // The reset destroys the recorder in the middle of its own save, so that code must not touch
    // its members once the handler has run, and the window must still end up closed. The pair is
    // stored first, while the captured pointer is surely alive.
    recorder->onSave = [this](std::uint32_t code, std::uint32_t modifiers) {
        saves.emplace_back(code, modifiers);
        recorder.reset();
    };
    EXPECT_TRUE(window().clickButton("Save"));
    EXPECT_EQ(saves, (Saves{{5, 2304}}));
    EXPECT_TRUE(window().closed);
}

TEST_F(HotKeyRecorderWindowTest, WithoutAContentViewNothingIsAddedOrLoaded) {
    // Must be set before open(), which creates the window. Construction then ends after centring,
    // with no controls and no stored shortcut loaded, so the recorded code stays 0.
    fake.windows->withoutContentView = true;
    open();
    EXPECT_EQ(window().operations, (std::vector<std::string>{"create", "setTitle Global Hot Key",
                                                             "setReleasedWhenClosed false", "center",
                                                             "makeKeyAndOrderFront"}));
    EXPECT_EQ(recorder->recordedKeyCode(), 0u);
    // Called directly because there is no button to click. Code 0 counts as no key, so the save is
    // refused.
    recorder->saveClicked();
    EXPECT_EQ(fake.system->beeps, 1);
    EXPECT_FALSE(window().closed);
}

TEST(HotKeyRecorderWindowMask, OnlyTheFourModifierFlagsCount) {
    // 4096 + 2048 + 512 + 256 = 6912, which is 0x1B00; Caps Lock, Fn and the extra lowest bit add
    // nothing.
    EXPECT_EQ(HotKeyRecorderWindow::carbonModifierMask(kCtrl | kOpt | kShift | kCmd | kCapsLock | kFn | 1), 0x1B00u);
    EXPECT_EQ(HotKeyRecorderWindow::carbonModifierMask(kCapsLock | kFn), 0u);
}

}  // namespace
}  // namespace quorvel
