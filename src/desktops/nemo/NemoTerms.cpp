/*
 * Maps Finder's views to Nemo's ids and menu items, and reads and rewrites the desktop's layout
 * text. NemoFinder::arrangeDesktop first compares desktopLayoutOf with the order it wants, and
 * only on a difference stops nemo-desktop and writes what desktopMetadataSortedBy returns. Both
 * must therefore agree on the group and the key names, or an arranged desktop would be restarted
 * again each time.
 */
#include "desktops/nemo/NemoTerms.h"

#include <sstream>
#include <vector>

namespace quorvel::nemo {

using finder::ArrangeBy;
using finder::ViewKind;

std::string nemoViewId(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "OAFIID:Nemo_File_Manager_Icon_View";
        case ViewKind::list: return "OAFIID:Nemo_File_Manager_List_View";
        case ViewKind::column: return "OAFIID:Nemo_File_Manager_Compact_View";  // Nemo's nearest to columns
    }
    return "OAFIID:Nemo_File_Manager_Icon_View";
}

// A folder with no stored view, or with an id not known here, counts as icon view.
ViewKind viewKindFromNemo(const std::optional<std::string>& viewId) {
    if (viewId == nemoViewId(ViewKind::list)) return ViewKind::list;
    if (viewId == nemoViewId(ViewKind::column)) return ViewKind::column;
    return ViewKind::icon;
}

std::string nemoViewItem(ViewKind view) {
    switch (view) {
        case ViewKind::icon: return "Icon View";
        case ViewKind::list: return "List View";
        case ViewKind::column: return "Compact View";
    }
    return "Icon View";
}

namespace {

const std::string kDesktopGroup = "[desktop-monitor-0]";
const std::string kSortByLine = "nemo-icon-view-sort-by=";
const std::string kReversedLine = "nemo-icon-view-sort-reversed=";
const std::string kAutoLayoutLine = "nemo-icon-view-auto-layout=";

bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

// Only lines under the exact group header count; keys not found keep the struct's defaults, and of
// a repeated key the last one wins.
DesktopLayout desktopLayoutOf(const std::string& text) {
    DesktopLayout layout;
    std::istringstream in(text);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == kDesktopGroup;
        } else if (inGroup && startsWith(line, kSortByLine)) {
            layout.sortBy = line.substr(kSortByLine.size());
        } else if (inGroup && startsWith(line, kReversedLine)) {
            layout.reversed = line.substr(kReversedLine.size()) == "true";
        } else if (inGroup && startsWith(line, kAutoLayoutLine)) {
            layout.autoLayout = line.substr(kAutoLayoutLine.size()) != "false";
        }
    }
    return layout;
}

// Puts the three keys right below the group's header and drops the old ones. Sorting by name, not
// reversed, turns a group holding "nemo-icon-view-sort-by=size" and "a=1" into the header, the
// three new keys, then "a=1".
std::string desktopMetadataSortedBy(const std::string& text, const std::string& sortBy, bool reversed) {
    const std::string keys = kSortByLine + sortBy + "\n" + kReversedLine + (reversed ? "true" : "false") + "\n" +
                             kAutoLayoutLine + "true\n";
    std::istringstream in(text);
    std::string out;
    bool inGroup = false;
    bool written = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == kDesktopGroup;
            out += line + "\n";
            if (inGroup) {
                out += keys;
                written = true;
            }
            continue;
        }
        // The same keys in other groups don't match here and are copied through unchanged.
        if (inGroup && (startsWith(line, kSortByLine) || startsWith(line, kReversedLine) ||
                        startsWith(line, kAutoLayoutLine))) {
            continue;
        }
        out += line + "\n";
    }
    // Without the group, it is added at the end; empty text gives just the header and the keys.
    if (!written) out += (out.empty() || out.back() == '\n' ? "" : "\n") + kDesktopGroup + "\n" + keys;
    return out;
}

}  // namespace quorvel::nemo
