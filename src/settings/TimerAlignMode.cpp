/*
 * Ties the four timer modes to their stored text and title keys through one table, indexed by the
 * enum value on the way out and searched case by case on the way back. Unknown text gives an empty
 * optional, not a fallback mode.
 */
#include "settings/TimerAlignMode.h"

#include "platform/Localizer.h"

namespace quorvel {
namespace {

struct ModeInfo {
    std::string_view rawValue;
    std::string_view titleKey;
};

// Rows follow the order of Case, since value_ is the index: desktop is 2 and reads the third row.
// A mode inserted in only one of the two would shift the stored text of those after it.
constexpr std::array<ModeInfo, 4> kInfo{{
    {"active_window_or_desktop", "timer_mode.active_window_or_desktop"},
    {"active_window", "timer_mode.active_window"},
    {"desktop", "timer_mode.desktop"},
    {"everything", "timer_mode.everything"},
}};

}  // namespace

std::optional<TimerAlignMode> TimerAlignMode::fromRawValue(std::string_view raw) {
    for (const TimerAlignMode candidate : allCases()) {
        if (candidate.rawValue() == raw) return candidate;
    }
    return std::nullopt;
}

const std::array<TimerAlignMode, 4>& TimerAlignMode::allCases() {
    static const std::array<TimerAlignMode, 4> cases{activeWindowOrDesktop, activeWindow, desktop, everything};
    return cases;
}

std::string_view TimerAlignMode::rawValue() const { return kInfo[value_].rawValue; }
std::string_view TimerAlignMode::titleKey() const { return kInfo[value_].titleKey; }
std::string TimerAlignMode::title(const Localizer& localizer) const {
    return localizer.localizedString(std::string(titleKey()));
}

}  // namespace quorvel
