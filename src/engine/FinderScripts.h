#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/SortType.h"

namespace quorvel {

class DefaultsStore;

// The AppleScript programs that make Finder arrange icons. Pure text
// generation: lines joined by one line feed, no line feed after "end tell".
namespace FinderScripts {

// Finder's word for a sort criterion, after "arranged by " and "clean up ... by ".
std::string arrangementTerm(SortType sortType);
// The term of the "sortType" preference as stored now; "name" when it is
// missing or no raw value.
std::string currentArrangementTerm(const DefaultsStore& defaults);

// Backslashes doubled, then each double quote preceded by a backslash: the
// path can then stand inside an AppleScript string literal and mean itself.
std::string appleScriptEscaped(std::string_view path);
// The path without its last character when that is "/" (so "/" becomes "").
std::string droppingTrailingSlash(std::string_view path);

// Answers "NO_WINDOW" or "OK".
std::string frontWindowScript(std::string_view term);
// Answers "WINDOW" or "DESKTOP".
std::string frontWindowOrDesktopScript(std::string_view term);
// Answers "OK".
std::string desktopScript(std::string_view term);
// The desktop, then every Finder window; answers "OK".
std::string everythingScript(std::string_view term);
// A folder whose windows take a sort of their own: its path without a
// trailing "/" and Finder's term for that sort.
struct FolderTerm {
    std::string trimmedPath;
    std::string term;
};
// The everything script, except that a window on one of the folders is
// aligned by that folder's term and every other window by `term`; the desktop
// takes `term`. Answers "OK".
std::string everythingByFolderScript(std::string_view term, const std::vector<FolderTerm>& folderTerms);
// Opens the folder (path as the caller gave it) and aligns its window;
// answers "NO_WINDOW" or "OK".
std::string openFolderScript(std::string_view path, std::string_view term);
// Aligns the window already showing the folder (path already trimmed); answers "OK".
std::string openedFolderScript(std::string_view trimmedPath, std::string_view term);
// The POSIX paths of all readable windows, joined by "|||" in window order.
const std::string& windowPathsScript();
// The POSIX path of the folder that "front Finder window" shows, the window
// the front-window scripts align; "" when there is none or it shows no folder.
const std::string& frontWindowPathScript();

}  // namespace FinderScripts
}  // namespace quorvel
