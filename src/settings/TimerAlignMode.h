#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class Localizer;

// What each tick of the auto-align timer aligns. Stored by raw value.
class TimerAlignMode {
public:
    enum Case : std::uint8_t { activeWindowOrDesktop, activeWindow, desktop, everything };

    constexpr TimerAlignMode(Case value) : value_(value) {}

    // The case whose raw value is exactly the whole string.
    static std::optional<TimerAlignMode> fromRawValue(std::string_view raw);
    // The four cases in declaration order.
    static const std::array<TimerAlignMode, 4>& allCases();

    constexpr Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view titleKey() const;
    std::string title(const Localizer& localizer) const;

    friend constexpr bool operator==(TimerAlignMode a, TimerAlignMode b) { return a.value_ == b.value_; }

private:
    Case value_;
};

}  // namespace quorvel

template <>
struct std::hash<quorvel::TimerAlignMode> {
    std::size_t operator()(quorvel::TimerAlignMode m) const noexcept { return static_cast<std::size_t>(m.value()); }
};
