#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "platform/Localizer.h"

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

private:
    std::shared_ptr<const Localizer> localizer_;
};

}  // namespace quorvel
