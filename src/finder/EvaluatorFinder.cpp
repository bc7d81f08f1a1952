/*
 * Connects script values to the host's FinderDictionary: it reads and sets properties, finds
 * windows, makes aliases and carries out open and clean up. Object references hold ids or paths
 * rather than Finder's state, so each request asks the dictionary afresh. Platform errors and
 * values of the wrong kind both end in fail, which throws a RuntimeError with the script line, so
 * a script's try can catch them. Arguments are expected to be resolved already, since a loop item
 * reference matches none of the kinds tested here.
 */
#include <sys/stat.h>

#include "finder/EvaluatorImpl.h"
#include "finder/FinderDictionary.h"
#include "finder/FinderModel.h"

namespace quorvel::finder::detail {

// The order is front to back, which windowAt and the front window lookup depend on. The list is
// fetched on each call, so positions may shift between two calls.
std::vector<int> Evaluator::windowIds(int line) const {
    auto ids = host_.finder().windowIdsFrontToBack();
    if (!ids) fail(line, ids.error().localizedDescription);
    return std::move(*ids);
}

// Searches from the innermost tell outwards and skips the application, so a property inside a tell
// to Finder nested in a tell to a window still refers to the window. If there is nothing but the
// application, that is returned and the property lookup decides.
Value Evaluator::tellTarget(int line) const {
    for (auto it = tellTargets_.rbegin(); it != tellTargets_.rend(); ++it) {
        if (!it->is<ApplicationRef>()) return *it;
    }
    if (tellTargets_.empty()) fail(line, "A property needs an object: write \u201c\u2026 of\u201d and the object.");
    return tellTargets_.back();
}

// finderWindowsOnly changes just the wording of the error; both forms pick from the same list.
Value Evaluator::windowAt(bool finderWindowsOnly, std::int64_t index, int line) {
    const std::vector<int> ids = windowIds(line);
    const auto count = static_cast<std::int64_t>(ids.size());
    // Negative indices count from the back: with three windows, -1 gives 3 + 1 - 1 = 3, the
    // rearmost. Index 0 stays 0 and fails the range check, as does any index when no window is
    // open.
    const std::int64_t position = index < 0 ? count + 1 + index : index;
    if (position < 1 || position > count) {
        fail(line, std::string("Can't get ") + (finderWindowsOnly ? "Finder window " : "window ") +
                       std::to_string(index) + ".");
    }
    return WindowRef{ids[static_cast<std::size_t>(position - 1)]};
}

int Evaluator::windowId(const Value& value, int line) {
    int id = 0;
    if (const auto* w = value.get<WindowRef>()) {
        id = w->id;
    } else if (value.is<DesktopRef>()) {
        id = FinderDictionary::kDesktopWindowId;
    } else {
        fail(line, "Expected a window but found " + describe(value) + ".");
    }
    // An id can outlive its window, so folderOf is asked here to report a window that is gone
    // before the id is used. A folder that can't be read fails here as well.
    if (auto folder = host_.finder().folderOf(id); !folder) fail(line, folder.error().localizedDescription);
    return id;
}

// Each case returns when the object suits the property and otherwise breaks to the shared error at
// the end. The desktop is accepted where a window is, through windowId.
Value Evaluator::property(Property property, const Value& object, int line) {
    FinderDictionary& finder = host_.finder();
    switch (property) {
        case Property::window:
            if (object.is<DesktopRef>()) return WindowRef{FinderDictionary::kDesktopWindowId};
            break;
        case Property::target:
            if (object.is<WindowRef>() || object.is<DesktopRef>()) {
                auto folder = finder.folderOf(windowId(object, line));
                if (!folder) fail(line, folder.error().localizedDescription);
                return FolderRef{std::move(*folder)};
            }
            break;
        case Property::currentView:
            if (object.is<WindowRef>() || object.is<DesktopRef>()) {
                const auto view = finder.viewKindOf(windowId(object, line));
                if (!view) fail(line, view.error().localizedDescription);
                return ViewConstant{*view};
            }
            break;
        case Property::iconViewOptions:
            if (object.is<WindowRef>() || object.is<DesktopRef>()) return IconViewOptionsRef{windowId(object, line)};
            break;
        case Property::arrangement:
            if (const auto* options = object.get<IconViewOptionsRef>()) {
                // Two layers: the outer Expected carries a failure, while an empty inner value is
                // a valid answer and goes into the constant as it is.
                const auto arrangement = finder.arrangementOf(options->windowId);
                if (!arrangement) fail(line, "Can't get " + describe(object) + ".");
                return ArrangementConstant{*arrangement};
            }
            break;
        case Property::posixPath:
            if (const auto* alias = object.get<AliasRef>()) {
                // A folder's path ends in a slash, as in /tmp/a/, but the root stays / instead of
                // becoming //.
                return alias->isFolder && alias->path != "/" ? alias->path + "/" : alias->path;
            }
            if (const auto* file = object.get<FileRef>()) return file->path;
            break;
    }
    // Indexed by the number of the Property value, so the names must keep the order of that enum;
    // the same table in setProperty has to change with it.
    static constexpr const char* kNames[] = {"current view", "icon view options", "arrangement",
                                             "target",       "POSIX path",        "window"};
    fail(line, std::string("Can't get ") + kNames[static_cast<int>(property)] + " of " + describe(object) + ".");
}

// Just the current view and the arrangement can be set. The value's kind is checked before Finder
// is called, so a wrong constant changes nothing.
void Evaluator::setProperty(Property property, const Value& object, const Value& value, int line) {
    FinderDictionary& finder = host_.finder();
    std::optional<PlatformError> error;
    if (property == Property::currentView && (object.is<WindowRef>() || object.is<DesktopRef>())) {
        const auto* view = value.get<ViewConstant>();
        if (view == nullptr) fail(line, "Can't set current view to " + describe(value) + ".");
        error = finder.setView(windowId(object, line), view->view);
    } else if (property == Property::arrangement && object.is<IconViewOptionsRef>()) {
        const auto* arrangement = value.get<ArrangementConstant>();
        if (arrangement == nullptr) fail(line, "Can't set arrangement to " + describe(value) + ".");
        error = finder.setArrangement(object.get<IconViewOptionsRef>()->windowId, arrangement->by);
    } else {
        static constexpr const char* kNames[] = {"current view", "icon view options", "arrangement",
                                                 "target",       "POSIX path",        "window"};
        fail(line, std::string("Can't set ") + kNames[static_cast<int>(property)] + " of " + describe(object) + ".");
    }
    if (error) fail(line, error->localizedDescription);
}

// Any type name other than text is treated as alias. An existing alias is returned without looking
// at the disk again, while a file or folder must be found there to become one.
Value Evaluator::coerce(const Value& value, const std::string& type, int line) {
    if (type == "text") return asText(value, line);
    std::string path;
    if (const auto* alias = value.get<AliasRef>()) return *alias;
    if (const auto* file = value.get<FileRef>()) {
        path = file->path;
    } else if (const auto* folder = value.get<FolderRef>()) {
        path = folder->path;
    } else {
        fail(line, "Can't make " + describe(value) + " into type alias.");
    }
    auto canonical = canonicalPath(path);
    if (!canonical) fail(line, "File " + path + " wasn't found.");
    struct stat info {};
    // Whether it is a folder is recorded now and read later by the POSIX path property. If stat
    // fails, the alias counts as a file.
    const bool isFolder = ::stat(canonical->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return AliasRef{*canonical, isFolder};
}

// Takes a path from an alias, file or folder and leaves it to Finder to judge whether it can be
// opened; plain text is refused.
void Evaluator::open(const Value& value, int line) {
    std::string path;
    if (const auto* alias = value.get<AliasRef>()) {
        path = alias->path;
    } else if (const auto* file = value.get<FileRef>()) {
        path = file->path;
    } else if (const auto* folder = value.get<FolderRef>()) {
        path = folder->path;
    } else {
        fail(line, "Can't open " + describe(value) + ".");
    }
    if (auto error = host_.finder().openWindow(path)) fail(line, error->localizedDescription);
}

// windowId runs first, so a value that is no window, or a window that is gone, fails before
// anything is arranged.
void Evaluator::cleanUp(const Value& value, ArrangeBy by, int line) {
    if (auto error = host_.finder().cleanUp(windowId(value, line), by)) fail(line, error->localizedDescription);
}

}  // namespace quorvel::finder::detail
