/*
 * Builds AppleScript source as plain text and runs none of it. Each generator lays out its script
 * as indented lines that join turns into one string. Sort terms are pasted in unchanged, so they
 * must be words Finder accepts, while folder paths go through appleScriptEscaped before they enter
 * a string literal. Where a script looks for a given folder, it strips one trailing slash from the
 * window's POSIX path and compares the rest as text, so the path it is given has to be trimmed the
 * same way.
 */
#include "engine/FinderScripts.h"

#include <optional>
#include <vector>

#include "platform/DefaultsStore.h"

namespace quorvel::FinderScripts {
namespace {

// One script line: its indent in spaces and its text.
struct Line {
    int indent;
    std::string text;
};

// The line feed goes in front of each line but the first, which is why the script ends without
// one. A {0, ""} entry gives a blank line, and an empty list gives an empty string.
std::string join(const std::vector<Line>& lines) {
    std::string script;
    bool first = true;
    for (const Line& line : lines) {
        if (!first) script += '\n';
        first = false;
        script.append(static_cast<std::size_t>(line.indent), ' ');
        script += line.text;
    }
    return script;
}

// The result owns its characters, so the arguments may be views of temporaries, such as the string
// appleScriptEscaped returns within the same call.
std::string cat(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string out(a);
    out += b;
    out += c;
    return out;
}

}  // namespace

std::string arrangementTerm(SortType sortType) {
    switch (sortType.value()) {
        case SortType::name: return "name";
        case SortType::type: return "kind";
        case SortType::modificationDate: return "modification date";
        case SortType::creationDate: return "creation date";
        case SortType::size: return "size";
    }
    // Reached only by a value outside the cases above; the scripts still get a usable term.
    return "name";
}

std::string currentArrangementTerm(const DefaultsStore& defaults) {
    const std::optional<std::string> stored = defaults.stringForKey("sortType");
    // A missing key and an unknown raw value both end as nullopt here, so one value_or below
    // covers them.
    const std::optional<SortType> sortType = stored ? SortType::fromRawValue(*stored) : std::nullopt;
    return arrangementTerm(sortType.value_or(SortType::name));
}

std::string appleScriptEscaped(std::string_view path) {
    std::string doubled;
    doubled.reserve(path.size());
    for (const char c : path) {
        // Backslashes must be doubled before quotes are escaped. In the other order the backslash
        // put before a quote would be doubled too, and the quote would end the literal. Example:
        // a"b\c becomes a"b\\c here, then a\"b\\c in the second pass.
        if (c == '\\') doubled += '\\';
        doubled += c;
    }
    std::string escaped;
    escaped.reserve(doubled.size());
    for (const char c : doubled) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string droppingTrailingSlash(std::string_view path) {
    // The empty check comes first because back() and remove_suffix need at least one character.
    // Only one slash goes: "/a/b//" becomes "/a/b/".
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

std::string frontWindowScript(std::string_view term) {
    // The window count is tested before the front window is asked for, so having no window gives
    // an answer instead of a script error. The switch to icon view precedes the changes to the
    // icon view options.
    return join({
        {0, "tell application \"Finder\""},
        {4, "if (count of Finder windows) = 0 then"},
        {8, "return \"NO_WINDOW\""},
        {4, "end if"},
        {4, "set w to front Finder window"},
        {4, "set current view of w to icon view"},
        {4, "set opts to icon view options of w"},
        {4, cat("set arrangement of opts to arranged by ", term)},
        {4, cat("clean up w by ", term)},
        {4, "return \"OK\""},
        {0, "end tell"},
    });
}

std::string frontWindowOrDesktopScript(std::string_view term) {
    // The two answers tell the caller which branch ran. The desktop is reached through "window of
    // desktop" and needs no switch to icon view.
    return join({
        {0, "tell application \"Finder\""},
        {4, "set windowCount to count of Finder windows"},
        {0, ""},
        {4, "if windowCount > 0 then"},
        {8, "set w to front Finder window"},
        {8, "set current view of w to icon view"},
        {8, "set opts to icon view options of w"},
        {8, cat("set arrangement of opts to arranged by ", term)},
        {8, cat("clean up w by ", term)},
        {8, "return \"WINDOW\""},
        {4, "else"},
        {8, "tell icon view options of window of desktop"},
        {12, cat("set arrangement to arranged by ", term)},
        {8, "end tell"},
        {8, cat("clean up window of desktop by ", term)},
        {8, "return \"DESKTOP\""},
        {4, "end if"},
        {0, "end tell"},
    });
}

std::string desktopScript(std::string_view term) {
    return join({
        {0, "tell application \"Finder\""},
        {4, "tell icon view options of window of desktop"},
        {8, cat("set arrangement to arranged by ", term)},
        {4, "end tell"},
        {4, cat("clean up window of desktop by ", term)},
        {4, "return \"OK\""},
        {0, "end tell"},
    });
}

namespace {

// What both everything scripts open with: the desktop, then a loop over every
// Finder window whose body is a try block.
std::vector<Line> everythingOpening(std::string_view term) {
    // Leaves the tell, repeat and try blocks open, so the caller appends the loop body at indent
    // 12 and then calls closeEverything. The desktop is handled outside the try: an error there
    // ends the script, while an error in one window only skips the rest of that window's body.
    return {
        {0, "tell application \"Finder\""},
        {4, "-- Aligner le bureau"},
        {4, "tell icon view options of window of desktop"},
        {8, cat("set arrangement to arranged by ", term)},
        {4, "end tell"},
        {4, cat("clean up window of desktop by ", term)},
        {0, ""},
        {4, "-- Aligner toutes les fen\u00eatres ouvertes"},
        {4, "set windowList to every Finder window"},
        {4, "repeat with w in windowList"},
        {8, "try"},
    };
}

// ...and what they close with.
void closeEverything(std::vector<Line>& lines) {
    // Closes the blocks in the reverse of their opening order. "OK" comes back even when some
    // windows failed, since the try swallows their errors.
    lines.insert(lines.end(), {
                                  {8, "end try"},
                                  {4, "end repeat"},
                                  {0, ""},
                                  {4, "return \"OK\""},
                                  {0, "end tell"},
                              });
}

}  // namespace

std::string everythingScript(std::string_view term) {
    std::vector<Line> lines = everythingOpening(term);
    lines.insert(lines.end(), {
                                  {12, "set current view of w to icon view"},
                                  {12, "set opts to icon view options of w"},
                                  {12, cat("set arrangement of opts to arranged by ", term)},
                                  {12, cat("clean up w by ", term)},
                              });
    closeEverything(lines);
    return join(lines);
}

std::string everythingByFolderScript(std::string_view term, const std::vector<FolderTerm>& folderTerms) {
    std::vector<Line> lines = everythingOpening(term);
    // winPath is reset for each window so that a failed read cannot leave the previous window's
    // path behind. The inner try keeps such a window in play: its path stays "", and the script
    // goes on to align it instead of jumping to the end of the outer try.
    lines.insert(lines.end(), {
        {12, "set winPath to \"\""},
        {12, "try"},
        {16, "set winPath to POSIX path of (target of w as alias)"},
        {16, "if winPath ends with \"/\" then"},
        {20, "set winPath to text 1 thru -2 of winPath"},
        {16, "end if"},
        {12, "end try"},
        {12, "set current view of w to icon view"},
        {12, "set opts to icon view options of w"},
    });
    // One branch per folder with its own sort; any other window takes the global one.
    bool first = true;
    for (const FolderTerm& folder : folderTerms) {
        // The branches form one if / else if chain, so when a path is listed twice the earlier
        // entry wins.
        lines.push_back({12, cat(first ? "if winPath is \"" : "else if winPath is \"",
                                 appleScriptEscaped(folder.trimmedPath), "\" then")});
        lines.push_back({16, cat("set arrangement of opts to arranged by ", folder.term)});
        lines.push_back({16, cat("clean up w by ", folder.term)});
        first = false;
    }
    // With no folders there is no if to belong to: the global lines stand at indent 12 without
    // "else" and "end if". With one or more folders they become the else branch at indent 16.
    const int globalIndent = first ? 12 : 16;
    if (!first) lines.push_back({12, "else"});
    lines.push_back({globalIndent, cat("set arrangement of opts to arranged by ", term)});
    lines.push_back({globalIndent, cat("clean up w by ", term)});
    if (!first) lines.push_back({12, "end if"});
    closeEverything(lines);
    return join(lines);
}

std::string openFolderScript(std::string_view path, std::string_view term) {
    const std::string openPath = appleScriptEscaped(path);
    // Trimmed before escaping, to equal the winPath the script has stripped itself. For "/a/b/"
    // the script opens "/a/b/" but looks for "/a/b".
    const std::string matchPath = appleScriptEscaped(droppingTrailingSlash(path));
    // The delay gives Finder time to show the window before the search. Windows whose target
    // cannot be read are passed over; if none matches, the front Finder window is aligned, and
    // "NO_WINDOW" is returned only when there is none. The open command stands outside the try, so
    // its failure ends the script with an error.
    return join({
        {0, "tell application \"Finder\""},
        {4, "activate"},
        {4, cat("open (POSIX file \"", openPath, "\" as alias)")},
        {4, "delay 1.0"},
        {0, ""},
        {4, "set targetWindow to missing value"},
        {4, "repeat with w in Finder windows"},
        {8, "try"},
        {12, "set winPath to POSIX path of (target of w as alias)"},
        {12, "if winPath ends with \"/\" then"},
        {16, "set winPath to text 1 thru -2 of winPath"},
        {12, "end if"},
        {12, cat("if winPath is \"", matchPath, "\" then")},
        {16, "set targetWindow to w"},
        {16, "exit repeat"},
        {12, "end if"},
        {8, "end try"},
        {4, "end repeat"},
        {0, ""},
        {4, "if targetWindow is missing value then"},
        {8, "if (count of Finder windows) > 0 then"},
        {12, "set targetWindow to front Finder window"},
        {8, "else"},
        {12, "return \"NO_WINDOW\""},
        {8, "end if"},
        {4, "end if"},
        {0, ""},
        {4, "set current view of targetWindow to icon view"},
        {4, "set opts to icon view options of targetWindow"},
        {4, cat("set arrangement of opts to arranged by ", term)},
        {4, cat("clean up targetWindow by ", term)},
        {4, "return \"OK\""},
        {0, "end tell"},
    });
}

std::string openedFolderScript(std::string_view trimmedPath, std::string_view term) {
    const std::string matchPath = appleScriptEscaped(trimmedPath);
    // Stops at the first match. Errors are swallowed window by window, so "OK" does not tell
    // whether a window was found or aligned. A path passed with its trailing slash would match
    // nothing, because winPath has lost its own.
    return join({
        {0, "tell application \"Finder\""},
        {4, "set windowCount to count of windows"},
        {4, "repeat with i from 1 to windowCount"},
        {8, "try"},
        {12, "set w to window i"},
        {12, "try"},
        {16, "set t to target of w"},
        {16, "set winPath to POSIX path of (t as alias)"},
        {16, "if winPath ends with \"/\" then"},
        {20, "set winPath to text 1 thru -2 of winPath"},
        {16, "end if"},
        {16, cat("if winPath is \"", matchPath, "\" then")},
        {20, "set current view of w to icon view"},
        {20, "set opts to icon view options of w"},
        {20, cat("set arrangement of opts to arranged by ", term)},
        {20, cat("clean up w by ", term)},
        {20, "exit repeat"},
        {16, "end if"},
        {12, "end try"},
        {8, "end try"},
        {4, "end repeat"},
        {4, "return \"OK\""},
        {0, "end tell"},
    });
}

const std::string& windowPathsScript() {
    // Takes no input, so the text is built once, on the first call, and the returned reference
    // stays valid afterwards. The separator is added only when a path is already there, so an
    // unreadable window leaves no empty entry: "/a/", unreadable, "/b/" gives "/a/|||/b/". The
    // paths are not trimmed here.
    static const std::string script = join({
        {0, "tell application \"Finder\""},
        {4, "set windowPaths to \"\""},
        {4, "set windowCount to count of windows"},
        {4, "repeat with i from 1 to windowCount"},
        {8, "try"},
        {12, "set w to window i"},
        {12, "set t to target of w"},
        {12, "set p to POSIX path of (t as alias)"},
        {12, "if windowPaths is \"\" then"},
        {16, "set windowPaths to p"},
        {12, "else"},
        {16, "set windowPaths to windowPaths & \"|||\" & p"},
        {12, "end if"},
        {8, "end try"},
        {4, "end repeat"},
        {4, "return windowPaths"},
        {0, "end tell"},
    });
    return script;
}

const std::string& frontWindowPathScript() {
    // p is set before the try, so a missing window or an unreadable target returns "" instead of
    // raising an error. A trailing slash is kept.
    static const std::string script = join({
        {0, "tell application \"Finder\""},
        {4, "set p to \"\""},
        {4, "try"},
        {8, "set w to front Finder window"},
        {8, "set p to POSIX path of (target of w as alias)"},
        {4, "end try"},
        {4, "return p"},
        {0, "end tell"},
    });
    return script;
}

}  // namespace quorvel::FinderScripts
