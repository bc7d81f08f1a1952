#include "desktop/KeyCodes.h"

#include <Qt>

#include <gtest/gtest.h>

#include "platform/HotKeyService.h"
#include "platform/Menu.h"
#include "settings/HotKeyText.h"

// Last: Xlib's macros (None among them) clash with names above.
#include <X11/X.h>
#include <X11/keysym.h>

namespace quorvel {
namespace {

// Every key the shortcut text can name must be grabbable and recordable:
// a keysym for the grab, and the same virtual key code back from Qt's key.
TEST(KeyCodes, EveryShortcutKeyHasAKeysymAndComesBackFromQt) {
    for (const auto& [code, name] : keyNameTable()) {
        SCOPED_TRACE(name);
        const int qtKey = name == "Space" ? ' ' : static_cast<unsigned char>(name[0]);
        ASSERT_TRUE(keysymForKeyCode(code));
        EXPECT_EQ(keyCodeForQtKey(qtKey), code);
        // X11 names the key by its unshifted symbol: letters in lower case.
        const std::uint32_t expected = (qtKey >= 'A' && qtKey <= 'Z') ? qtKey - 'A' + 'a' : qtKey;
        EXPECT_EQ(*keysymForKeyCode(code), expected);
    }
}

TEST(KeyCodes, NamedKeysMapToTheirKeysymsAndQtKeys) {
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t keysym;
        int qtKey;
    };
    const Case cases[] = {
        {36, XK_Return, Qt::Key_Return}, {48, XK_Tab, Qt::Key_Tab},     {53, XK_Escape, Qt::Key_Escape},
        {51, XK_BackSpace, Qt::Key_Backspace}, {123, XK_Left, Qt::Key_Left}, {124, XK_Right, Qt::Key_Right},
        {125, XK_Down, Qt::Key_Down},    {126, XK_Up, Qt::Key_Up},       {122, XK_F1, Qt::Key_F1},
        {120, XK_F2, Qt::Key_F2},        {96, XK_F5, Qt::Key_F5},        {111, XK_F12, Qt::Key_F12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(keysymForKeyCode(c.keyCode), c.keysym);
        EXPECT_EQ(keyCodeForQtKey(c.qtKey), c.keyCode);
    }
    EXPECT_FALSE(keysymForKeyCode(10));  // the ISO section key: not in our table
    EXPECT_FALSE(keyCodeForQtKey(Qt::Key_Print));
}

TEST(KeyCodes, ShiftedSymbolsCountAsTheirKeys) {
    EXPECT_EQ(keyCodeForQtKey('!'), 18);  // Shift-1
    EXPECT_EQ(keyCodeForQtKey('+'), 24);  // Shift-=
    EXPECT_EQ(keyCodeForQtKey('?'), 44);  // Shift-/
    EXPECT_EQ(keyCodeForQtKey(Qt::Key_Backtab), 48);
}

TEST(KeyCodes, ModifiersMapCommandToSuperAndOptionToAlt) {
    struct Case {
        std::uint32_t carbon;
        std::uint16_t x11;
        unsigned qt;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {cmdKey, Mod4Mask, Qt::MetaModifier, kEventModifierFlagCommand},
        {optionKey, Mod1Mask, Qt::AltModifier, kEventModifierFlagOption},
        {controlKey, ControlMask, Qt::ControlModifier, kEventModifierFlagControl},
        {shiftKey, ShiftMask, Qt::ShiftModifier, kEventModifierFlagShift},
        {cmdKey | optionKey, Mod4Mask | Mod1Mask, Qt::MetaModifier | Qt::AltModifier,
         kEventModifierFlagCommand | kEventModifierFlagOption},
        {0, 0, Qt::KeypadModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carbon);
        EXPECT_EQ(x11ModifiersForCarbon(c.carbon), c.x11);
        EXPECT_EQ(eventFlagsForQtModifiers(c.qt), c.flags);
    }
}

}  // namespace
}  // namespace quorvel
