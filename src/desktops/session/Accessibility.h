#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace quorvel::session {

// A window's rectangle on the screen, its frame included.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A top-level window of one program as the accessibility bus shows it.
struct AccessibleWindow {
    int handle = 0;  // this reader's name for the window, good until it lists that program's windows again
    std::string title;
    bool active = false;
    ScreenRect rect;
};

// Where a file manager shows the folder a window is on.
enum class FolderWidget {
    locationEntry,  // a text entry holding the full path (Thunar, Caja)
    pathBar,        // toggle buttons from the root down, the checked one the folder shown, the leaf first (Nemo)
    breadcrumbs,    // push buttons after an "Edit mode" check box, the first "/" or a place's title (Dolphin);
                    // in a split view, the left pane's
    rightBreadcrumbs,  // in a split view, the right pane's breadcrumbs
    crumbLabels,    // buttons from a named root ("Home") down to the folder shown, their labels as
                    // breadcrumbsText joins them (GNOME Files)
};
// The word for the widget in quorvel-atspi's arguments, and back.
const char* folderWidgetWord(FolderWidget widget);
FolderWidget folderWidgetFromWord(const std::string& word);
// Why rightBreadcrumbs can't be read from a window that is not split.
inline constexpr const char* kNoSecondPane = "it shows no second pane";

// One of a window's own controls: a tool-bar button by its name, or a menu
// item by the names of its menu and its own ({"View", "Reload"}).
struct Control {
    enum class Kind { button, menuItem };
    Kind kind = Kind::button;
    std::vector<std::string> names;

    std::string describe() const;
};

// The accessibility bus (AT-SPI 2): which windows a program has, which is
// active, what its widgets show, and its controls to press. Reading never
// changes what the user sees; pressing a control acts as a click would,
// without a keystroke and without moving the focus.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The program's frames (dialogs are not frames), in the program's own order.
    virtual Expected<std::vector<AccessibleWindow>> windowsOf(unsigned processId) = 0;
    // The full path the window's widget shows, as it shows it.
    virtual Expected<std::string> folderShown(int handle, FolderWidget widget) = 0;
    virtual std::optional<PlatformError> press(int handle, const Control& control) = 0;
    // Whether a check or radio menu item is checked now; an error where that can't be told.
    virtual Expected<bool> isChecked(int /*handle*/, const Control& control) {
        return PlatformError::withMessage("Can't tell whether " + control.describe() + " is checked.");
    }

    // Notes from now on when the window's title is set, even to the same
    // text: a file manager sets it again once it has read its folder's
    // information anew. Where that can't be watched, nothing is noted.
    virtual std::optional<PlatformError> watchTitle(int /*handle*/) { return std::nullopt; }
    // Waits until the window's title was set since watchTitle, at most
    // `bound`; answers whether it was (false as well where it can't be told).
    virtual bool awaitTitle(int /*handle*/, std::chrono::milliseconds /*bound*/) { return false; }
};

// The path a path bar's buttons show: the buttons' names leaf first, the
// root's empty or "/", and which one is checked. Nothing when no button is
// checked or the last one is not the root.
std::optional<std::string> pathFromPathBar(const std::vector<std::string>& namesLeafFirst,
                                           const std::vector<bool>& checked);

// Breadcrumb labels, the root's first, as one text: each label's "\\" and "/"
// escaped with a backslash, the labels joined by "/" (a root such as
// "Debian GNU/Linux" holds a slash of its own). splitBreadcrumbs undoes it;
// nothing for a text it did not make.
std::string breadcrumbsText(const std::vector<std::string>& labels);
std::optional<std::vector<std::string>> splitBreadcrumbs(const std::string& text);

}  // namespace quorvel::session
