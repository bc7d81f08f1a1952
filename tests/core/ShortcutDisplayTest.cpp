// Key combinations as the user's desktop writes them: wherever a key is shown
// (menu, About, the recorder window) the localiser writes it; the log lines
// keep the Mac's symbols, which name the stored combination exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/AlignmentEngine.h"
#include "hotkey/HotKeyManager.h"
#include "hotkey/HotKeyRecorderWindow.h"
#include "hotkey/ShortcutDisplay.h"
#include "install/ScriptInstaller.h"
#include "menu/MenuBuilder.h"
#include "platform/Menu.h"
#include "settings/Settings.h"
#include "support/FakePlatform.h"
#include "support/MenuText.h"
#include "support/TestResources.h"

namespace quorvel {
namespace {

using Lines = std::vector<std::string>;

// A desktop that writes "Ctrl+Alt+Shift+Super+K", Command being Super.
class WordsLocalizer final : public TableLocalizer {
public:
    using TableLocalizer::TableLocalizer;

    // Joins the parts in a fixed order whatever order the bits were set in: command, shift and "K"
    // give "Shift+Super+K". An empty key adds nothing, not even a "+", so held modifiers alone
    // read "Ctrl+Shift".
    std::string keyCombinationText(std::uint32_t modifiers, const std::string& key) const override {
        std::string text;
        const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "+") + part; };
        if (modifiers & controlKey) add("Ctrl");
        if (modifiers & optionKey) add("Alt");
        if (modifiers & shiftKey) add("Shift");
        if (modifiers & cmdKey) add("Super");
        if (!key.empty()) add(key);
        return text;
    }
};

// Only the localiser is replaced, and it keeps the English table, so the other texts stay the
// usual ones and just the key wording differs.
test::FakePlatform platformWithWords() {
    test::FakePlatform fake;
    fake.localizer = std::make_shared<WordsLocalizer>(test::loadStringsTable("en").entries);
    return fake;
}

bool hasMacKeySymbol(const std::string& text) {
    for (const char* symbol : {"\u2318", "\u2325", "\u2303", "\u21E7"}) {
        if (text.find(symbol) != std::string::npos) return true;
    }
    return false;
}

// Members are built in the order they are declared, and later ones take earlier ones as arguments.
// The localiser must already be in place when platform() is first called, so fake comes first and
// app last.
class ShortcutDisplayTest : public ::testing::Test {
protected:
    test::FakePlatform fake = platformWithWords();
    Settings settings{fake.platform()};
    std::shared_ptr<ScriptInstaller> installer = std::make_shared<ScriptInstaller>(fake.platform());
    HotKeyManager hotKeyManager{fake.platform(), settings};
    std::shared_ptr<AlignmentEngine> engine = std::make_shared<AlignmentEngine>(fake.platform(), installer);
    std::shared_ptr<AppDelegate> app =
        std::make_shared<AppDelegate>(fake.platform(), settings, *installer, hotKeyManager, engine);

    // Builds a new menu on each call, so it shows the settings as they are now. The item is found
    // by its action name because its title is what is being tested; with no match the result is
    // empty and the caller's prefix check fails.
    std::string hotKeyItem() {
        MenuBuilder builder(fake.platform(), settings);
        for (const std::string& line : test::renderMenu(*builder.buildMenu())) {
            if (line.find("configureHotKey") != std::string::npos) return line;
        }
        return {};
    }
    std::string about() {
        app->showAbout();
        return fake.dialogs->alerts.empty() ? "" : fake.dialogs->alerts.back().informativeText;
    }
    // Text 2 of the most recent window is the recorder's key label, so this is meaningful only
    // while the recorder is the last window opened.
    std::string keyLabel() { return fake.windows->lastWindow().text(2); }
    Lines log() const { return fake.log->lines(); }
};

TEST_F(ShortcutDisplayTest, MenuAboutAndRecorderWriteKeysAsTheDesktopDoesWhileTheLogKeepsTheSymbols) {
    app->applicationDidFinishLaunching();
    EXPECT_EQ(hotKeyItem().rfind("\u2328\uFE0F Hot Key: Alt+Super+G\u2026 ", 0), 0u) << hotKeyItem();
    const std::string text = about();
    // The newlines on both sides require the sentence to be a whole line of the text.
    EXPECT_NE(text.find("\nAlt+Super+G aligns the active window\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nAlt+Super+1 Name\n"), std::string::npos) << text;
    EXPECT_FALSE(hasMacKeySymbol(text)) << text;

    // The recorder: opened on the stored key, then the held modifiers alone,
    // then a new combination, which is saved.
    app->configureHotKey();
    EXPECT_EQ(keyLabel(), "Alt+Super+G");
    auto& recorder = *app->hotKeyRecorderWindow;
    // Key code 0 also belongs to A, so the label must come from the modifiers alone here and must
    // not read "Ctrl+Shift+A".
    recorder.flagsChanged({0, kEventModifierFlagControl | kEventModifierFlagShift});
    EXPECT_EQ(keyLabel(), "Ctrl+Shift");
    recorder.keyDown({40, kEventModifierFlagCommand | kEventModifierFlagShift});
    EXPECT_EQ(keyLabel(), "Shift+Super+K");
    // Drops the lines about the old key, so that those found below come from saving and pressing
    // the new one.
    fake.log->clear();
    recorder.saveClicked();
    EXPECT_EQ(hotKeyItem().rfind("\u2328\uFE0F Hot Key: Shift+Super+K\u2026 ", 0), 0u) << hotKeyItem();

    // 768 is 0x300, shift 0x200 plus command 0x100. The registered hot key uses this mask, while
    // the recorder was fed window event flags, so the saved combination must have been converted.
    fake.hotKeys->press(40, 768);
    // The press is handled through the main queue, so its log line is there only after draining.
    fake.mainQueue->drain();
    const Lines lines = log();
    for (const char* expected : {"HotKeyManager: Global hotkey \u21E7\u2318K registered successfully",
                                 "Hotkey changed to \u21E7\u2318K",
                                 "Global hotkey \u21E7\u2318K pressed - aligning active window"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    for (const std::string& line : lines) EXPECT_EQ(line.find("Super"), std::string::npos) << line;
}

// Symbols come in the order control, option, shift, command: 0x1B00 is 0x1000 + 0x800 + 0x200 +
// 0x100 and gives all four before A.
TEST(ShortcutDisplay, TheMacFormIsTheDefaultAndLeavesOutAMissingKey) {
    const TableLocalizer mac;
    struct Case {
        std::uint32_t code;
        std::uint32_t modifiers;
        std::string shown;
    } cases[] = {
        {5, 0x900, "\u2325\u2318G"},
        {0, 0x1B00, "\u2303\u2325\u21E7\u2318A"},
        {49, 0x300, "\u21E7\u2318Space"},
        {5, 0x400, "G"},  // a bit outside the four writes nothing
    };
    for (const Case& c : cases) EXPECT_EQ(displayedShortcut(mac, c.code, c.modifiers), c.shown);
    // 0x1100 is control plus command; with an empty key only their two symbols remain.
    EXPECT_EQ(mac.keyCombinationText(0x1100, ""), "\u2303\u2318");
}

}  // namespace
}  // namespace quorvel
