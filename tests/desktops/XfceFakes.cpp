/*
 * Keeps a window system, folder metadata and the Xfce bus in memory, so tests can run the file
 * manager code without a desktop. A test fills the public containers and failure switches, runs
 * the code, then reads back the state and the recorded events or calls. Key presses act on the
 * active window, so focus has to come first. The window system records nothing while failure is
 * set, but the bus records a call before refusing it.
 */
#include "XfceFakes.h"

#include "desktops/xfce/ThunarTerms.h"

namespace quorvel::xfce::test {
namespace {

PlatformError error(const std::string& message) { return PlatformError::withMessage(message); }

}  // namespace

// Points into stack, so the result is good only until the stack changes. Null when no window has
// the id.
X11Window* FakeWindowSystem::find(std::uint32_t id) {
    for (X11Window& w : stack) {
        if (w.id == id) return &w;
    }
    return nullptr;
}

Expected<std::vector<X11Window>> FakeWindowSystem::windowsTopFirst() {
    if (failure) return error(*failure);
    return stack;
}

Expected<std::uint32_t> FakeWindowSystem::activeWindow() {
    if (failure) return error(*failure);
    return active;
}

std::optional<PlatformError> FakeWindowSystem::focus(std::uint32_t window) {
    if (failure) return error(*failure);
    // Recorded before the lookup: focusing an unknown window leaves an event but not a new active
    // window. The stacking order stays as it was in either case.
    events.push_back("focus " + std::to_string(window));
    if (find(window) == nullptr) return error("no window " + std::to_string(window));
    active = window;
    return std::nullopt;
}

std::optional<PlatformError> FakeWindowSystem::pressKey(const std::string& combination) {
    if (failure) return error(*failure);
    events.push_back("key " + combination);
    X11Window* w = find(active);
    // A key that nobody handles is still a key sent, so this is a success without effect.
    if (w == nullptr || w->wmClass != "Thunar" || thunarIgnoresKeys) return std::nullopt;
    const auto folder = folderFromTitle(w->title);
    if (!folder) return std::nullopt;
    // From /home/Work the last slash is at 5, giving /home; from /home it is at 0, giving the
    // root. At the root the key does nothing and adds no history.
    if (combination == "alt+Up" && *folder != "/") {
        history_[w->id].push_back(*folder);
        const std::size_t slash = folder->find_last_of('/');
        w->title = (slash == 0 ? "/" : folder->substr(0, slash)) + " - Thunar";
    } else if (combination == "alt+Left" && !history_[w->id].empty()) {
        // Goes back to the folder the last alt+Up left, in this window's own history.
        w->title = history_[w->id].back() + " - Thunar";
        history_[w->id].pop_back();
    }
    return std::nullopt;
}

// Never waits, because pressKey has already changed the title when it returns.
bool FakeWindowSystem::waitForTitle(std::uint32_t window, const std::string& title) {
    const X11Window* w = find(window);
    return w != nullptr && w->title == title;
}

Expected<std::optional<std::string>> FakeFolderMetadata::get(const std::string& folder, const std::string& key) {
    if (serviceMissing) return error("metadata service missing");
    const auto it = values.find({folder, key});
    // A missing key is a success holding no value, distinct from the error of a missing service.
    if (it == values.end()) return std::optional<std::string>{};
    return std::optional<std::string>(it->second);
}

std::optional<PlatformError> FakeFolderMetadata::set(const std::string& folder, const std::string& key,
                                                     const std::string& value) {
    if (serviceMissing) return error("Can't change the settings of the folder " + folder + ": metadata service missing");
    values[{folder, key}] = value;
    return std::nullopt;
}

// For checks in tests: reads the store even while the service is missing, and gives an empty
// string for an absent key.
std::string FakeFolderMetadata::at(const std::string& folder, const std::string& key) const {
    const auto it = values.find({folder, key});
    return it == values.end() ? "" : it->second;
}

std::optional<PlatformError> FakeXfceBus::setXfconfBool(const std::string& channel, const std::string& property,
                                                        bool value) {
    calls.push_back("set " + channel + " " + property + " " + (value ? "true" : "false"));
    // A refused setting keeps its old value.
    if (refusedProperties.count(property) != 0) return error("refused " + property);
    bools[channel + " " + property] = value;
    return std::nullopt;
}

std::optional<PlatformError> FakeXfceBus::setXfconfInt(const std::string& channel, const std::string& property,
                                                       int value) {
    calls.push_back("set " + channel + " " + property + " " + std::to_string(value));
    // A refused number fails for whichever property it is set on.
    if (refusedProperties.count(property) != 0 || refusedValues.count(value) != 0) return error("refused " + property);
    ints[channel + " " + property] = value;
    return std::nullopt;
}

Expected<std::optional<int>> FakeXfceBus::xfconfInt(const std::string& channel, const std::string& property) {
    const auto it = ints.find(channel + " " + property);
    if (it == ints.end()) return std::optional<int>{};
    return std::optional<int>(it->second);
}

std::optional<PlatformError> FakeXfceBus::displayFolder(const std::string& folder) {
    calls.push_back("DisplayFolder " + folder);
    // The request is in calls even when Thunar has no owner on the bus.
    if (owners.count("org.xfce.FileManager") == 0) return error("Thunar is not running");
    return std::nullopt;
}

}  // namespace quorvel::xfce::test
