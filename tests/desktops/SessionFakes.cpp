/*
 * Plays the desktop for tests from lists and maps in memory. The X11 side and the accessibility
 * side of the session read the same stack vector, and an accessibility handle is simply an index
 * into it, so raising a window or adding one on top changes which window a handle names. Pressing
 * a control, awaiting a title and displaying a folder record a line first and then run a callback,
 * through which a test plays the program's reaction. Failures are switched on through public
 * fields that the methods look at on each call.
 */
#include "SessionFakes.h"

#include <algorithm>

namespace quorvel::desktops::test {
namespace {

PlatformError error(const std::string& message) { return PlatformError::withMessage(message); }

}  // namespace

std::uint32_t FakeSession::add(unsigned pid, const std::string& wmClass, const std::string& title,
                               std::optional<std::string> folder, std::set<std::string> controls, bool onTop) {
    const std::uint32_t id = nextId_++;
    // Taken before the insert, so each window lies 30 pixels further right and down: the first at
    // 0,0, the third at 60,60.
    const int offset = static_cast<int>(stack.size()) * 30;
    FakeWindow window{{id, wmClass, title, "", pid, {offset, offset, 640, 505}}, true, std::move(folder),
                      std::move(controls)};
    // At the front, the insert moves every other window's handle up by one; at the back, handles
    // handed out earlier keep their meaning.
    stack.insert(onTop ? stack.begin() : stack.end(), std::move(window));
    return id;
}

// The pointer leads into the vector itself: after an add or a raise it may dangle or name another
// window, so look the window up again.
FakeWindow* FakeSession::find(std::uint32_t id) {
    for (FakeWindow& w : stack) {
        if (w.x11.id == id) return &w;
    }
    return nullptr;
}

Expected<std::vector<X11Window>> FakeSession::windowsTopFirst() {
    if (failure) return error(*failure);
    std::vector<X11Window> windows;
    for (const FakeWindow& w : stack) windows.push_back(w.x11);
    return windows;
}

std::optional<PlatformError> FakeSession::bringToFront(std::uint32_t window) {
    if (failure) return error(*failure);
    if (refusesToRaise) return error("The window manager did not bring the window to the front.");
    const auto found =
        std::find_if(stack.begin(), stack.end(), [&](const FakeWindow& w) { return w.x11.id == window; });
    if (found == stack.end()) return error("No such window.");
    // The title has to be read before the rotation, because found keeps its position and not its
    // window.
    events.push_back("front " + found->x11.title);
    // Only the raised window changes its rank: raising C in A, B, C gives C, A, B.
    std::rotate(stack.begin(), found, found + 1);
    active = window;
    return std::nullopt;
}

Expected<std::uint32_t> FakeSession::activeWindow() {
    if (failure) return error(*failure);
    return active;
}

// The program's own order is not the stacking order: the oldest window first.
Expected<std::vector<session::AccessibleWindow>> FakeSession::windowsOf(unsigned processId) {
    std::vector<session::AccessibleWindow> windows;
    // The index is unsigned, so it is tested before it is lowered: three windows give 2, 1, 0.
    for (std::size_t i = stack.size(); i-- > 0;) {
        const FakeWindow& w = stack[i];
        if (w.x11.processId == processId && w.accessible) {
            // The handle is the place in the whole stack, not in this answer, so windows of other
            // processes leave gaps in the numbering.
            windows.push_back({static_cast<int>(i), w.x11.title, w.x11.id == active, w.x11.rect});
        }
    }
    return windows;
}

Expected<std::string> FakeSession::folderShown(int handle, session::FolderWidget) {
    // An out-of-range handle throws std::out_of_range, and so does a negative one, which the cast
    // turns into a huge index.
    const FakeWindow& w = stack.at(static_cast<std::size_t>(handle));
    if (!w.folder) return error("its location bar shows no full path");
    return *w.folder;
}

namespace {

// Builds the key that the controls and checked sets must use: the names View and By Size of a menu
// item give "menu View/By Size".
std::string controlName(const session::Control& control) {
    std::string name = control.kind == session::Control::Kind::button ? "button " : "menu ";
    for (std::size_t i = 0; i < control.names.size(); ++i) name += (i == 0 ? "" : "/") + control.names[i];
    return name;
}

}  // namespace

Expected<bool> FakeSession::isChecked(int handle, const session::Control& control) {
    const FakeWindow& w = stack.at(static_cast<std::size_t>(handle));
    const std::string name = controlName(control);
    if (w.controls.count(name) == 0) return error("The window has no " + control.describe() + ".");
    events.push_back("checked? " + w.x11.title + " " + name);
    // Checked items are kept by window id, not by handle, so they stay with their window when the
    // stack is reordered.
    const auto it = checked.find(w.x11.id);
    return it != checked.end() && it->second.count(name) != 0;
}

std::optional<PlatformError> FakeSession::press(int handle, const session::Control& control) {
    FakeWindow& w = stack.at(static_cast<std::size_t>(handle));
    const std::string name = controlName(control);
    if (w.controls.count(name) == 0) return error("The window has no " + control.describe() + " to press.");
    events.push_back("press " + w.x11.title + " " + name);
    // Runs last: the callback may add windows, which can leave w dangling, and nothing reads w
    // afterwards.
    if (onPress) onPress(w, control);
    return std::nullopt;
}

std::optional<PlatformError> FakeSession::watchTitle(int handle) {
    events.push_back("watch title " + stack.at(static_cast<std::size_t>(handle)).x11.title);
    return std::nullopt;
}

bool FakeSession::awaitTitle(int handle, std::chrono::milliseconds) {
    events.push_back("await title " + stack.at(static_cast<std::size_t>(handle)).x11.title);
    // The bound is ignored; whatever the callback changes is in place before the caller hears
    // true.
    if (onAwait) onAwait();
    return true;
}

std::optional<unsigned> FakeSession::processOf(const std::string& busName) {
    const auto it = owners.find(busName);
    if (it == owners.end()) return std::nullopt;
    return it->second;
}

Expected<std::optional<std::string>> FakeFolderMetadata::get(const std::string& folder, const std::string& key) {
    if (serviceMissing) return error("metadata service missing");
    const auto it = values.find({folder, key});
    // A key that was never set is a success holding nothing; only a missing service is an error.
    if (it == values.end()) return std::optional<std::string>{};
    return std::optional<std::string>(it->second);
}

std::optional<PlatformError> FakeFolderMetadata::set(const std::string& folder, const std::string& key,
                                                     const std::string& value) {
    if (serviceMissing) return error("Can't change the settings of the folder " + folder + ": metadata service missing");
    // Success is reported while the old value stays, so a caller notices only by reading the key
    // back.
    if (ignoredKeys.count(key) != 0) return std::nullopt;
    values[{folder, key}] = value;
    return std::nullopt;
}

std::string FakeFolderMetadata::at(const std::string& folder, const std::string& key) const {
    const auto it = values.find({folder, key});
    return it == values.end() ? "" : it->second;
}

std::optional<PlatformError> FakeXfceBus::setXfconfBool(const std::string& channel, const std::string& property,
                                                        bool value) {
    // Recorded before the refusal check, so calls also lists attempts that failed, while bools
    // holds only what was accepted.
    calls.push_back("set " + channel + " " + property + " " + (value ? "true" : "false"));
    if (refusedProperties.count(property) != 0) return error("refused " + property);
    bools[channel + " " + property] = value;
    return std::nullopt;
}

std::optional<PlatformError> FakeXfceBus::setXfconfInt(const std::string& channel, const std::string& property,
                                                       int value) {
    calls.push_back("set " + channel + " " + property + " " + std::to_string(value));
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
    // The request is already in calls here, even when Thunar turns out not to own its name.
    if (owners.count("org.xfce.FileManager") == 0) return error("Thunar is not running");
    if (onDisplayFolder) onDisplayFolder(folder);
    return std::nullopt;
}

}  // namespace quorvel::desktops::test
