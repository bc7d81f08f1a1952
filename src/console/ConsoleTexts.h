#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "platform/Localizer.h"
#include "platform/TableLocalizer.h"

namespace quorvel {

// The terminal front end's own texts, from the localisation tables. The
// pieces of the front end share one; the tables arrive with the platform.
class ConsoleTexts {
public:
    void setLocalizer(std::shared_ptr<const Localizer> localizer) { localizer_ = std::move(localizer); }

    std::string operator()(const std::string& key, const std::vector<FormatArgument>& arguments = {}) const {
        const std::string text = localizer_ ? localizer_->localizedString(key) : key;
        return arguments.empty() ? text : formatString(text, arguments);
    }

    // A key combination as the desktop writes it ("Alt+Super+G"), from a
    // Carbon modifier mask and the key's text.
    std::string keyCombination(std::uint32_t carbonModifiers, const std::string& keyText) const {
        return localizer_ ? localizer_->keyCombinationText(carbonModifiers, keyText)
                          : TableLocalizer().keyCombinationText(carbonModifiers, keyText);
    }

private:
    std::shared_ptr<const Localizer> localizer_;
};

}  // namespace quorvel
