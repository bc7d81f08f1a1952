/*
 * Turns what the accessibility bus shows into plain text and back, without touching the bus
 * itself. Widget kinds map to words, path bar buttons to a path, and breadcrumb labels to one
 * escaped line. Input that doesn't fit a path bar or the escaping gives nothing rather than a
 * guess.
 */
#include "desktops/session/Accessibility.h"

namespace quorvel::session {

std::string Control::describe() const {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " \u2192 ") + name;
    return "\u201c" + text + (kind == Kind::button ? "\u201d button" : "\u201d menu item");
}

const char* folderWidgetWord(FolderWidget widget) {
    switch (widget) {
        case FolderWidget::locationEntry: break;
        case FolderWidget::pathBar: return "pathbar";
        case FolderWidget::breadcrumbs: return "breadcrumbs";
        case FolderWidget::rightBreadcrumbs: return "rightbreadcrumbs";
        case FolderWidget::crumbLabels: return "crumblabels";
    }
    return "location";
}

FolderWidget folderWidgetFromWord(const std::string& word) {
    // The location entry is left out because it is the answer for any unknown word; a new widget
    // kind has to be added to this list as well as to folderWidgetWord.
    for (FolderWidget widget : {FolderWidget::pathBar, FolderWidget::breadcrumbs, FolderWidget::rightBreadcrumbs,
                                 FolderWidget::crumbLabels}) {
        if (word == folderWidgetWord(widget)) return widget;
    }
    return FolderWidget::locationEntry;
}

std::optional<std::string> pathFromPathBar(const std::vector<std::string>& namesLeafFirst,
                                           const std::vector<bool>& checked) {
    if (namesLeafFirst.empty() || checked.size() != namesLeafFirst.size()) return std::nullopt;
    const std::string& root = namesLeafFirst.back();
    if (!root.empty() && root != "/") return std::nullopt;
    // The size, one past the last index, stands for "no checked button found yet".
    std::size_t shown = namesLeafFirst.size();
    for (std::size_t i = 0; i < checked.size(); ++i) {
        if (checked[i]) {
            if (shown != namesLeafFirst.size()) return std::nullopt;  // two folders can't both be shown
            shown = i;
        }
    }
    if (shown == namesLeafFirst.size()) return std::nullopt;
    // With names {"b", "a", ""} and "a" checked, shown is 1 and the loop visits index 1 only,
    // giving "/a". With the root checked it visits none, and the empty path becomes "/".
    std::string path;
    // From the folder below the root down to the one shown; buttons before it are folders it came up from.
    for (std::size_t i = namesLeafFirst.size() - 1; i-- > shown;) {
        const std::string& name = namesLeafFirst[i];
        // A slash inside a name would read as two folders, so no path is given.
        if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
        path += "/" + name;
    }
    return path.empty() ? "/" : path;
}

std::string breadcrumbsText(const std::vector<std::string>& labels) {
    std::string text;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) text += '/';
        for (const char c : labels[i]) {
            if (c == '\\' || c == '/') text += '\\';
            text += c;
        }
    }
    return text;
}

std::optional<std::vector<std::string>> splitBreadcrumbs(const std::string& text) {
    // Starts with one label, so an empty text gives one empty label, not an empty list.
    std::vector<std::string> labels(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') {
            labels.emplace_back();
        } else if (text[i] != '\\') {
            labels.back() += text[i];
        } else if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '/')) {
            // Takes the escaped character and steps past it, so "a\/b/c" splits into "a/b" and
            // "c".
            labels.back() += text[++i];
        } else {
            return std::nullopt;
        }
    }
    return labels;
}

}  // namespace quorvel::session
