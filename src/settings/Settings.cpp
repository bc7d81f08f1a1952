/*
 * Reads and writes the user's preferences through the defaults store, and passes the login item
 * request on to the platform. Getters go to the store on every call and keep no copy, so a changed
 * value shows at the next read. Missing or unusable values are replaced by a default while
 * reading, and the setters store what they are given unchecked. Construction first rewrites an old
 * sort type, so later reads meet the current form.
 */
#include "settings/Settings.h"

#include <cmath>

#include "platform/DefaultsStore.h"
#include "platform/Log.h"
#include "platform/LoginItemService.h"
#include "settings/HotKeyText.h"

namespace quorvel {
namespace {

// These strings name values already saved on users' machines; renaming one makes its saved setting
// read as missing.
constexpr const char* kSortType = "sortType";
constexpr const char* kAutoAlign = "autoAlign";
constexpr const char* kTimerAlignMode = "timerAlignMode";
constexpr const char* kAutoAlignInterval = "autoAlignInterval";
constexpr const char* kUseCustomInterval = "useCustomInterval";
constexpr const char* kCustomInterval = "customInterval";
constexpr const char* kShowNotifications = "showNotifications";
constexpr const char* kAutoAlignOnFolderOpen = "autoAlignOnFolderOpen";
constexpr const char* kLaunchAtLogin = "launchAtLogin";
constexpr const char* kCustomHotKeyCode = "customHotKeyCode";
constexpr const char* kCustomHotKeyModifiers = "customHotKeyModifiers";

constexpr double kDefaultInterval = 60.0;
constexpr double kShortestInterval = 1.0;

}  // namespace

// The store is taken from the member platform_, because the parameter has been moved from by then.
// This needs platform_ to be declared before defaults_ in the class, and its defaults pointer must
// not be null.
Settings::Settings(Platform platform) : platform_(std::move(platform)), defaults_(*platform_.defaults) {
    migrateLegacySortType();
}

// The instance is created on the first call, which is also when the migration runs for it.
Settings& Settings::shared() {
    static Settings instance(sharedPlatform());
    return instance;
}

SortType Settings::sortType() const {
    const auto stored = defaults_.stringForKey(kSortType);
    // Both a missing value and a text that names no sort type end in sorting by name.
    return (stored ? SortType::fromRawValue(*stored) : std::nullopt).value_or(SortType::name);
}

void Settings::setSortType(SortType sortType) {
    defaults_.setObject(DefaultsValue(std::string(sortType.rawValue())), kSortType);
}

bool Settings::autoAlign() const { return defaults_.boolForKey(kAutoAlign); }
void Settings::setAutoAlign(bool on) { defaults_.setBool(on, kAutoAlign); }

TimerAlignMode Settings::timerAlignMode() const {
    const auto stored = defaults_.stringForKey(kTimerAlignMode);
    return (stored ? TimerAlignMode::fromRawValue(*stored) : std::nullopt)
        .value_or(TimerAlignMode::activeWindowOrDesktop);
}

void Settings::setTimerAlignMode(TimerAlignMode mode) {
    defaults_.setObject(DefaultsValue(std::string(mode.rawValue())), kTimerAlignMode);
}

double Settings::autoAlignInterval() const {
    // The flag alone decides which of the two stored numbers counts. A stored 1.0 is returned as
    // it is, while 0.5 reads as 60.
    const double value = defaults_.boolForKey(kUseCustomInterval) ? defaults_.doubleForKey(kCustomInterval)
                                                                   : defaults_.doubleForKey(kAutoAlignInterval);
    // Below a second the timer would fire on every turn of the event loop, and
    // an infinite or not-a-number count of seconds is no interval at all: both
    // read as the default. Long intervals are kept; the main queue caps its
    // waits itself.
    return std::isfinite(value) && value >= kShortestInterval ? value : kDefaultInterval;
}

void Settings::setAutoAlignInterval(double seconds) {
    // The main key is written for presets and custom values alike; the custom key changes only for
    // a non-preset, so choosing a preset keeps the last custom number.
    defaults_.setDouble(seconds, kAutoAlignInterval);
    bool isPreset = false;
    // The comparison is exact, so a value only slightly off a preset counts as custom.
    for (const double preset : presetIntervals) isPreset = isPreset || seconds == preset;
    if (!isPreset) {
        defaults_.setDouble(seconds, kCustomInterval);
        defaults_.setBool(true, kUseCustomInterval);
    } else {
        defaults_.setBool(false, kUseCustomInterval);
    }
}

bool Settings::showNotifications() const {
    // The object lookup comes first because a missing key has to read as on, and only a stored
    // value may turn this off.
    return !defaults_.objectForKey(kShowNotifications) || defaults_.boolForKey(kShowNotifications);
}
void Settings::setShowNotifications(bool on) { defaults_.setBool(on, kShowNotifications); }

bool Settings::autoAlignOnFolderOpen() const {
    return !defaults_.objectForKey(kAutoAlignOnFolderOpen) || defaults_.boolForKey(kAutoAlignOnFolderOpen);
}
void Settings::setAutoAlignOnFolderOpen(bool on) { defaults_.setBool(on, kAutoAlignOnFolderOpen); }

bool Settings::launchAtLogin() const { return defaults_.boolForKey(kLaunchAtLogin); }
// Only records the choice; registering with the system is done by applyLoginItem, which in turn
// leaves the stored flag alone.
void Settings::setLaunchAtLogin(bool on) { defaults_.setBool(on, kLaunchAtLogin); }

void Settings::applyLoginItem(bool enabled) {
    // A platform may come without a login item service, and the request is then dropped silently.
    // A failed request is only logged, so the caller does not learn of it.
    if (!platform_.loginItem) return;
    const auto error = enabled ? platform_.loginItem->registerApp() : platform_.loginItem->unregisterApp();
    if (error) platform_.log->log("\u274C Erreur lancement au d\u00E9marrage: " + error->description);
}

void Settings::migrateLegacySortType() {
    const auto stored = defaults_.stringForKey(kSortType);
    if (!stored) return;
    const auto legacy = SortType::legacySortType(*stored);
    // Texts that are not a legacy name stay untouched, including ones that sortType() will read as
    // its default.
    if (!legacy) return;
    const std::string raw(legacy->rawValue());
    defaults_.setObject(DefaultsValue(raw), kSortType);
    platform_.log->log("\u2705 Migrated sortType from '" + *stored + "' to '" + raw + "'");
}

std::optional<std::uint32_t> Settings::storedUnsigned32(const char* key) const {
    const std::int64_t stored = defaults_.integerForKey(key);
    // The range is checked while the number still has 64 bits, as the cast would wrap: 0x100000005
    // would turn into 5 and -1 into 0xFFFFFFFF.
    if (stored < 1 || stored > 0xFFFFFFFFll) return std::nullopt;
    return static_cast<std::uint32_t>(stored);
}

std::uint32_t Settings::customHotKeyCode() const {
    return storedUnsigned32(kCustomHotKeyCode).value_or(kDefaultHotKeyCode);
}

void Settings::setCustomHotKeyCode(std::uint32_t keyCode) { defaults_.setInteger(keyCode, kCustomHotKeyCode); }

std::uint32_t Settings::customHotKeyModifiers() const {
    // Code and modifiers fall back separately, so a stored code can be paired with the default
    // modifiers.
    return storedUnsigned32(kCustomHotKeyModifiers).value_or(kDefaultHotKeyModifiers);
}

void Settings::setCustomHotKeyModifiers(std::uint32_t modifiers) {
    defaults_.setInteger(modifiers, kCustomHotKeyModifiers);
}

std::string Settings::hotKeyDisplayString() const {
    // When both parts fall back, code 5 and modifiers 0x0900 give "⌥⌘G".
    return shortcutText(customHotKeyCode(), customHotKeyModifiers());
}

}  // namespace quorvel
