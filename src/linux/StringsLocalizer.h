#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Localizer.h"

namespace quorvel {

class Log;

// The default table, loaded once from <resources>/<language>.lproj/
// Localizable.strings, with the Linux texts laid over it: Linux.strings (how
// a Linux desktop names keys) always, and FileManager.strings when a real
// file manager stands behind Finder, whose name then replaces
// "{file_manager}" in its texts. English texts stand in for keys the chosen
// language lacks. A malformed line is logged once, at load, and skipped.
class StringsLocalizer final : public Localizer {
public:
    // `fileManager`: the name the user knows the file manager by ("Thunar"),
    // or nothing while the stand-in plays Finder and the Finder words stay.
    StringsLocalizer(const std::string& resourceFolder, const std::string& language, Log& log,
                     const std::optional<std::string>& fileManager = std::nullopt);

    // "fr" or "en": the first of them in LANGUAGE's list, as gettext reads
    // it (ignored under the C locale); else "fr" when the first of LC_ALL,
    // LC_MESSAGES, LANG that is set and not empty names French.
    static std::string languageFromEnvironment();

    std::string localizedString(const std::string& key) const override;
    // As Linux desktops write it: "Ctrl+Alt+Shift+Super+G", the modifier
    // words from the table. Command is the Super key and Option is Alt, as
    // the global hot key grabs them.
    std::string keyCombinationText(std::uint32_t carbonModifiers, const std::string& keyText) const override;

private:
    std::string word(const std::string& key, const char* fallback) const;

    std::map<std::string, std::string> entries_;
};

}  // namespace quorvel
