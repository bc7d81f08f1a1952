/*
 * Passes arrange requests to the icon host and holds back a "no icons" outcome until the script
 * ends. Both setArrangement and cleanUp go through arrange, which records either the criterion
 * applied or the reason icons were absent. scriptEnded turns that reason into an error or a notice
 * and clears the per-script state, so it must run between scripts.
 */
#include "desktops/common/DesktopTerms.h"

#include <utility>

namespace quorvel::desktops {
namespace {

std::string inParentheses(const std::string& why) { return why.empty() ? "" : " (" + why + ")"; }

}  // namespace

DesktopTerms::DesktopTerms(DesktopIconHost* host, std::function<void(const std::string&)> notice)
    : host_(host), notice_(std::move(notice)) {}

std::optional<PlatformError> DesktopTerms::arrange(finder::ArrangeBy by) {
    if (arrangedNow_ == by) return std::nullopt;
    // Engaged but empty: a missing host counts as having no icons, with no reason to put in
    // parentheses.
    NoDesktopIcons none = std::string();
    if (host_ != nullptr) {
        auto arranged = host_->arrange(by);
        if (!arranged) return arranged.error();
        none = std::move(*arranged);
    }
    if (none) {
        noIcons_ = std::move(none);
        // Arranging again after windowsListed sets this back, so scriptEnded returns the error
        // instead of the notice.
        desktopWasAllSinceWindows_ = true;
    } else {
        arrangedNow_ = by;
    }
    return std::nullopt;
}

std::optional<PlatformError> DesktopTerms::setArrangement(std::optional<finder::ArrangeBy> by) {
    // "Not arranged" leaves the icons where they are.
    if (by) {
        // On failure arrangement_ keeps its previous value.
        if (auto failed = arrange(*by)) return failed;
    }
    arrangement_ = by;
    return std::nullopt;
}

std::optional<PlatformError> DesktopTerms::cleanUp(finder::ArrangeBy by) { return arrange(by); }

std::optional<PlatformError> DesktopTerms::scriptEnded() {
    arrangedNow_.reset();
    const NoDesktopIcons noIcons = std::exchange(noIcons_, std::nullopt);
    const bool desktopWasAll = std::exchange(desktopWasAllSinceWindows_, false);
    if (!noIcons) return std::nullopt;
    if (desktopWasAll) {
        return PlatformError::withMessage("This session has no desktop icons" + inParentheses(*noIcons) +
                                          ", so there is no desktop to align.");
    }
    if (notice_) notice_("There were no desktop icons to align" + inParentheses(*noIcons) + ".");
    return std::nullopt;
}

}  // namespace quorvel::desktops
