#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/Localizer.h"

namespace quorvel {

class Log;

// The default table, loaded once from <resources>/<language>.lproj/
// Localizable.strings. English texts stand in for keys the chosen table
// lacks. A malformed line is logged once, at load, and skipped.
class StringsLocalizer final : public Localizer {
public:
    StringsLocalizer(const std::string& resourceFolder, const std::string& language, Log& log);

    // "fr" or "en": the first of them in LANGUAGE's list, as gettext reads
    // it (ignored under the C locale); else "fr" when the first of LC_ALL,
    // LC_MESSAGES, LANG that is set and not empty names French.
    static std::string languageFromEnvironment();

    std::string localizedString(const std::string& key) const override;

private:
    std::map<std::string, std::string> entries_;
};

}  // namespace quorvel
