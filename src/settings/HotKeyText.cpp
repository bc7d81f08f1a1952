/*
 * Builds the readable form of a hot key from its stored key code and Carbon modifier bits. Symbols
 * come first and the key's name last, so code 49 with modifiers 0x1200 reads "⌃⇧Space".
 */
#include "settings/HotKeyText.h"

namespace quorvel {

const std::map<std::uint32_t, std::string>& keyNameTable() {
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // The codes have gaps and do not follow the characters' order: 22 is "6" and 23 is "5".
    static const std::map<std::uint32_t, std::string> table{
        {0, "A"},  {1, "S"},  {2, "D"},  {3, "F"},  {4, "H"},  {5, "G"},  {6, "Z"},  {7, "X"},
        {8, "C"},  {9, "V"},  {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"},
        {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {24, "="},
        {25, "9"}, {26, "7"}, {27, "-"}, {28, "8"}, {29, "0"}, {30, "]"}, {31, "O"}, {32, "U"},
        {33, "["}, {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"}, {41, ";"},
        {42, "\\"}, {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."}, {49, "Space"}, {50, "`"},
    };
    return table;
}

std::string keyName(std::uint32_t keyCode) {
    const auto& table = keyNameTable();
    const auto found = table.find(keyCode);
    return found == table.end() ? "?" : found->second;
}

std::string modifierSymbols(std::uint32_t modifiers) {
    // The order of the tests fixes the order of the symbols; bits outside the four masks are
    // ignored.
    std::string text;
    if (modifiers & kControlKeyMask) text += "\u2303";  // ⌃
    if (modifiers & kOptionKeyMask) text += "\u2325";   // ⌥
    if (modifiers & kShiftKeyMask) text += "\u21E7";    // ⇧
    if (modifiers & kCmdKeyMask) text += "\u2318";      // ⌘
    return text;
}

std::string shortcutText(std::uint32_t keyCode, std::uint32_t modifiers) {
    return modifierSymbols(modifiers) + keyName(keyCode);
}

}  // namespace quorvel
