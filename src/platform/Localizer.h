#pragma once

#include <cstdint>
#include <string>

#include "platform/HotKeyService.h"

namespace quorvel {

// Looks up user-visible texts by key in the application's default table.
// A key the table lacks comes back as the key itself.
class Localizer {
public:
    virtual ~Localizer() = default;
    virtual std::string localizedString(const std::string& key) const = 0;

    std::string operator()(const std::string& key) const { return localizedString(key); }

    // A key combination as the user's desktop writes it, from a Carbon
    // modifier mask and the key's own text ("G", "Space"); an empty key text
    // writes the modifiers alone. Here, as a Mac writes it: "⌃⌥⇧⌘" in that
    // order, nothing between, then the key.
    virtual std::string keyCombinationText(std::uint32_t carbonModifiers, const std::string& keyText) const {
        std::string text;
        if (carbonModifiers & controlKey) text += "\u2303";  // ⌃
        if (carbonModifiers & optionKey) text += "\u2325";  // ⌥
        if (carbonModifiers & shiftKey) text += "\u21E7";  // ⇧
        if (carbonModifiers & cmdKey) text += "\u2318";  // ⌘
        return text + keyText;
    }
};

}  // namespace quorvel
