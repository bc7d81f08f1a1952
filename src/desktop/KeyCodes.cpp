/*
 * Links three numbering schemes for keys, macOS virtual key codes, X11 keysyms and Qt keys,
 * through one constant table, and maps modifier bits beside it. Going from a key code to a keysym
 * serves grabbing a key on X11; going from a Qt key to a key code serves recording one. Both
 * directions scan the same rows, so a key added once works both ways. Nothing here keeps state,
 * and a key without a row yields an empty result.
 */
#include "desktop/KeyCodes.h"

#include <Qt>

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>

#include "platform/HotKeyService.h"
#include "platform/Menu.h"

namespace quorvel {
namespace {

struct KeyRow {
    std::uint16_t keyCode;
    std::uint32_t keysym;
    int qtKey;
};

// Letters, digits and punctuation carry their ASCII code as both keysym and
// Qt key; the rest are named.
constexpr KeyRow ascii(std::uint16_t keyCode, char c) {
    // Qt numbers letter keys by their capitals while the keysym stays lower case: 'a' gives keysym
    // 97 and Qt key 65. Other characters pass through unchanged.
    const int upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    return {keyCode, static_cast<std::uint32_t>(static_cast<unsigned char>(c)), upper};
}

// Both lookups take the first matching row, so key codes and Qt keys must each stay unique here.
constexpr std::array kKeys{
    ascii(0, 'a'),   ascii(1, 's'),   ascii(2, 'd'),   ascii(3, 'f'),   ascii(4, 'h'),   ascii(5, 'g'),
    ascii(6, 'z'),   ascii(7, 'x'),   ascii(8, 'c'),   ascii(9, 'v'),   ascii(11, 'b'),  ascii(12, 'q'),
    ascii(13, 'w'),  ascii(14, 'e'),  ascii(15, 'r'),  ascii(16, 'y'),  ascii(17, 't'),  ascii(18, '1'),
    ascii(19, '2'),  ascii(20, '3'),  ascii(21, '4'),  ascii(22, '6'),  ascii(23, '5'),  ascii(24, '='),
    ascii(25, '9'),  ascii(26, '7'),  ascii(27, '-'),  ascii(28, '8'),  ascii(29, '0'),  ascii(30, ']'),
    ascii(31, 'o'),  ascii(32, 'u'),  ascii(33, '['),  ascii(34, 'i'),  ascii(35, 'p'),  ascii(37, 'l'),
    ascii(38, 'j'),  ascii(39, '\''), ascii(40, 'k'),  ascii(41, ';'),  ascii(42, '\\'), ascii(43, ','),
    ascii(44, '/'),  ascii(45, 'n'),  ascii(46, 'm'),  ascii(47, '.'),  ascii(49, ' '),  ascii(50, '`'),
    KeyRow{36, XK_Return, Qt::Key_Return},
    KeyRow{48, XK_Tab, Qt::Key_Tab},
    KeyRow{51, XK_BackSpace, Qt::Key_Backspace},  // the Mac's Delete key erases backwards
    KeyRow{53, XK_Escape, Qt::Key_Escape},
    KeyRow{117, XK_Delete, Qt::Key_Delete},
    KeyRow{123, XK_Left, Qt::Key_Left},
    KeyRow{124, XK_Right, Qt::Key_Right},
    KeyRow{125, XK_Down, Qt::Key_Down},
    KeyRow{126, XK_Up, Qt::Key_Up},
    KeyRow{122, XK_F1, Qt::Key_F1},
    KeyRow{120, XK_F2, Qt::Key_F2},
    KeyRow{99, XK_F3, Qt::Key_F3},
    KeyRow{118, XK_F4, Qt::Key_F4},
    KeyRow{96, XK_F5, Qt::Key_F5},
    KeyRow{97, XK_F6, Qt::Key_F6},
    KeyRow{98, XK_F7, Qt::Key_F7},
    KeyRow{100, XK_F8, Qt::Key_F8},
    KeyRow{101, XK_F9, Qt::Key_F9},
    KeyRow{109, XK_F10, Qt::Key_F10},
    KeyRow{103, XK_F11, Qt::Key_F11},
    KeyRow{111, XK_F12, Qt::Key_F12},
};

// A US keyboard's shifted symbols and the keys they sit on.
constexpr std::array<std::pair<char, char>, 21> kShifted{{
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'}, {'~', '`'},
}};

}  // namespace

// An empty result is needed for unknown keys because 0 is a real key code, that of 'a'.
std::optional<std::uint32_t> keysymForKeyCode(std::uint32_t keyCode) {
    for (const KeyRow& row : kKeys) {
        if (row.keyCode == keyCode) return row.keysym;
    }
    return std::nullopt;
}

std::uint16_t x11ModifiersForCarbon(std::uint32_t modifiers) {
    // Bits other than these four are dropped. Command with Shift gives Mod4Mask | ShiftMask, 0x40
    // | 0x01 = 0x41.
    std::uint16_t mask = 0;
    if (modifiers & cmdKey) mask |= Mod4Mask;
    if (modifiers & optionKey) mask |= Mod1Mask;
    if (modifiers & controlKey) mask |= ControlMask;
    if (modifiers & shiftKey) mask |= ShiftMask;
    return mask;
}

std::optional<std::uint16_t> keyCodeForQtKey(int qtKey) {
    // No plain character is itself a shifted one, so the loop replaces at most once: '?' becomes
    // '/', which the table then finds as 44.
    for (const auto& [shifted, plain] : kShifted) {
        if (qtKey == shifted) qtKey = plain;
    }
    // The keypad's Enter counts as Return (36), and Backtab, which Qt reports for Shift+Tab, as
    // Tab (48).
    if (qtKey == Qt::Key_Enter) qtKey = Qt::Key_Return;
    if (qtKey == Qt::Key_Backtab) qtKey = Qt::Key_Tab;
    for (const KeyRow& row : kKeys) {
        if (row.qtKey == qtKey) return row.keyCode;
    }
    return std::nullopt;
}

std::uint64_t eventFlagsForQtModifiers(unsigned qtModifiers) {
    std::uint64_t flags = 0;
    if (qtModifiers & Qt::MetaModifier) flags |= kEventModifierFlagCommand;
    if (qtModifiers & Qt::AltModifier) flags |= kEventModifierFlagOption;
    if (qtModifiers & Qt::ControlModifier) flags |= kEventModifierFlagControl;
    if (qtModifiers & Qt::ShiftModifier) flags |= kEventModifierFlagShift;
    return flags;
}

}  // namespace quorvel
