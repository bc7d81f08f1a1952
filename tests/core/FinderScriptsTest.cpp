/*
 * Checks the AppleScript texts built for Finder, mostly by comparing complete scripts with
 * hand-written templates. A sort type becomes an arrangement term, a folder path is escaped and in
 * places loses its trailing slash, and both are spliced into the script; replaceAll makes the same
 * splices in the templates below. The templates are compared byte for byte, so their indentation,
 * blank lines and French comments count as part of the expected result. The scripts are never run
 * here, only their text is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/FinderScripts.h"
#include "platform/MemoryDefaultsStore.h"

namespace quorvel {
namespace {

using namespace FinderScripts;

// Expected texts, written out by hand; TERM, OPEN and MATCH mark the splices.
const std::string kFrontWindow = R"(tell application "Finder"
    if (count of Finder windows) = 0 then
        return "NO_WINDOW"
    end if
    set w to front Finder window
    set current view of w to icon view
    set opts to icon view options of w
    set arrangement of opts to arranged by TERM
    clean up w by TERM
    return "OK"
end tell)";

// Finder windows come first and the desktop is the fallback. The two return words tell the caller
// which of them was arranged, where the plain front window script reports "NO_WINDOW" instead.
const std::string kFrontWindowOrDesktop = R"(tell application "Finder"
    set windowCount to count of Finder windows

    if windowCount > 0 then
        set w to front Finder window
        set current view of w to icon view
        set opts to icon view options of w
        set arrangement of opts to arranged by TERM
        clean up w by TERM
        return "WINDOW"
    else
        tell icon view options of window of desktop
            set arrangement to arranged by TERM
        end tell
        clean up window of desktop by TERM
        return "DESKTOP"
    end if
end tell)";

// The desktop has no view to switch, so unlike the window scripts this one goes straight to the
// icon view options.
const std::string kDesktop = R"(tell application "Finder"
    tell icon view options of window of desktop
        set arrangement to arranged by TERM
    end tell
    clean up window of desktop by TERM
    return "OK"
end tell)";

// The try block sits inside the loop, so a window that refuses icon view or arranging is skipped
// and the next one still gets its turn. The desktop part stands outside it, and an error there
// ends the script.
const std::string kEverything = R"(tell application "Finder"
    -- Aligner le bureau
    tell icon view options of window of desktop
        set arrangement to arranged by TERM
    end tell
    clean up window of desktop by TERM

    -- Aligner toutes les fenêtres ouvertes
    set windowList to every Finder window
    repeat with w in windowList
        try
            set current view of w to icon view
            set opts to icon view options of w
            set arrangement of opts to arranged by TERM
            clean up w by TERM
        end try
    end repeat

    return "OK"
end tell)";

// Two folders with sorts of their own, "/a" by kind and "/say "hi"" by
// size; every other window and the desktop by TERM.
const std::string kEverythingByFolder = R"(tell application "Finder"
    -- Aligner le bureau
    tell icon view options of window of desktop
        set arrangement to arranged by TERM
    end tell
    clean up window of desktop by TERM

    -- Aligner toutes les fenêtres ouvertes
    set windowList to every Finder window
    repeat with w in windowList
        try
            set winPath to ""
            try
                set winPath to POSIX path of (target of w as alias)
                if winPath ends with "/" then
                    set winPath to text 1 thru -2 of winPath
                end if
            end try
            set current view of w to icon view
            set opts to icon view options of w
            if winPath is "/a" then
                set arrangement of opts to arranged by kind
                clean up w by kind
            else if winPath is "/say \"hi\"" then
                set arrangement of opts to arranged by size
                clean up w by size
            else
                set arrangement of opts to arranged by TERM
                clean up w by TERM
            end if
        end try
    end repeat

    return "OK"
end tell)";

// OPEN and MATCH are two forms of one path: the first is opened as given, the second has lost its
// trailing slash because winPath is trimmed in the same way before the comparison. If no window
// matches after the delay, the front window is arranged instead, and "NO_WINDOW" comes back only
// when there is none.
const std::string kOpenFolder = R"(tell application "Finder"
    activate
    open (POSIX file "OPEN" as alias)
    delay 1.0

    set targetWindow to missing value
    repeat with w in Finder windows
        try
            set winPath to POSIX path of (target of w as alias)
            if winPath ends with "/" then
                set winPath to text 1 thru -2 of winPath
            end if
            if winPath is "MATCH" then
                set targetWindow to w
                exit repeat
            end if
        end try
    end repeat

    if targetWindow is missing value then
        if (count of Finder windows) > 0 then
            set targetWindow to front Finder window
        else
            return "NO_WINDOW"
        end if
    end if

    set current view of targetWindow to icon view
    set opts to icon view options of targetWindow
    set arrangement of opts to arranged by TERM
    clean up targetWindow by TERM
    return "OK"
end tell)";

// For a folder that is already open, so nothing is opened and there is no fallback: without a
// matching window the script changes nothing and still returns "OK". The inner try passes over
// windows whose target cannot be turned into an alias.
const std::string kOpenedFolder = R"(tell application "Finder"
    set windowCount to count of windows
    repeat with i from 1 to windowCount
        try
            set w to window i
            try
                set t to target of w
                set winPath to POSIX path of (t as alias)
                if winPath ends with "/" then
                    set winPath to text 1 thru -2 of winPath
                end if
                if winPath is "MATCH" then
                    set current view of w to icon view
                    set opts to icon view options of w
                    set arrangement of opts to arranged by TERM
                    clean up w by TERM
                    exit repeat
                end if
            end try
        end try
    end repeat
    return "OK"
end tell)";

// Joins the paths with "|||" and leaves them as Finder gives them, trailing slash included.
// Windows without a folder path fail inside the try and add neither text nor separator; with no
// paths at all the result is empty text.
const std::string kWindowPaths = R"(tell application "Finder"
    set windowPaths to ""
    set windowCount to count of windows
    repeat with i from 1 to windowCount
        try
            set w to window i
            set t to target of w
            set p to POSIX path of (t as alias)
            if windowPaths is "" then
                set windowPaths to p
            else
                set windowPaths to windowPaths & "|||" & p
            end if
        end try
    end repeat
    return windowPaths
end tell)";

// Replaces every occurrence of marker. The search goes on behind the inserted text, so a
// replacement that contains the marker is not expanded again. The marker must not be empty, as an
// empty one is found at each position and the loop would not end.
std::string replaceAll(std::string text, const std::string& marker, const std::string& with) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size())) {
        text.replace(at, marker.size(), with);
    }
    return text;
}

// Steps on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The same five words as arrangementTerm gives, repeated here by hand so that the template tests
// do not lean on that function.
const char* const kTerms[] = {"name", "kind", "modification date", "creation date", "size"};

TEST(FinderScripts, ArrangementTermsAreFindersWords) {
    EXPECT_EQ(arrangementTerm(SortType::name), "name");
    EXPECT_EQ(arrangementTerm(SortType::type), "kind");
    EXPECT_EQ(arrangementTerm(SortType::modificationDate), "modification date");
    EXPECT_EQ(arrangementTerm(SortType::creationDate), "creation date");
    EXPECT_EQ(arrangementTerm(SortType::size), "size");
}

// Only the exact stored spellings count. Another case, Finder's own "modification date" with a
// space, an unknown word or a stored integer falls back to "name", as does an absent key.
TEST(FinderScripts, CurrentTermReadsTheStoredSortType) {
    struct Case {
        std::optional<DefaultsValue> stored;
        std::string term;
    } cases[] = {
        {std::nullopt, "name"},
        {DefaultsValue("type"), "kind"},
        {DefaultsValue("modification_date"), "modification date"},
        {DefaultsValue("creation_date"), "creation date"},
        {DefaultsValue("size"), "size"},
        {DefaultsValue("date"), "name"},
        {DefaultsValue("Size"), "name"},
        {DefaultsValue("modification date"), "name"},
        {DefaultsValue(std::int64_t{3}), "name"},
    };
    for (const auto& c : cases) {
        MemoryDefaultsStore defaults;
        // For the first case this stores nullopt, which leaves the key absent.
        defaults.setObject(c.stored, "sortType");
        EXPECT_EQ(currentArrangementTerm(defaults), c.term);
    }
}

TEST(FinderScripts, WholeViewTemplatesAreExactForEveryTerm) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        EXPECT_EQ(frontWindowScript(term), replaceAll(kFrontWindow, "TERM", term));
        EXPECT_EQ(frontWindowOrDesktopScript(term), replaceAll(kFrontWindowOrDesktop, "TERM", term));
        EXPECT_EQ(desktopScript(term), replaceAll(kDesktop, "TERM", term));
        EXPECT_EQ(everythingScript(term), replaceAll(kEverything, "TERM", term));
    }
}

TEST(FinderScripts, EverythingByFolderGivesEachNamedFolderItsOwnTerm) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        // The folder path goes in unescaped and has to come out as "/say \"hi\"" in the script.
        // The two folder terms stay fixed while TERM varies, so a mix-up between a folder's branch
        // and the final else shows for most terms.
        EXPECT_EQ(everythingByFolderScript(term, {{"/a", "kind"}, {"/say \"hi\"", "size"}}),
                  replaceAll(kEverythingByFolder, "TERM", term));
    }
    // With one folder there is no "else if"; the root compares with "".
    const std::string one = everythingByFolderScript("name", {{"", "size"}});
    EXPECT_NE(one.find("\n            if winPath is \"\" then\n"), std::string::npos);
    EXPECT_EQ(occurrences(one, "else if"), 0u);
    // One clean-up in the folder's branch and one in the else. The desktop's line reads "clean up
    // window of desktop by name" and does not match this text.
    EXPECT_EQ(occurrences(one, "clean up w by size"), 1u);
    EXPECT_EQ(occurrences(one, "clean up w by name"), 1u);
}

TEST(FinderScripts, StatedSizesAndCounts) {
    const std::string front = frontWindowScript("size");
    // "size" has as many letters as TERM, so kFrontWindow itself is 312 bytes long as well. A
    // fixed number catches an edit made to script and template alike.
    EXPECT_EQ(front.size(), 312u);
    // The text stops right after "end tell", with no closing line break.
    EXPECT_NE(front.back(), '\n');
    EXPECT_EQ(front.find('\r'), std::string::npos);
    EXPECT_NE(front.find("\n    clean up w by size\n"), std::string::npos);

    const std::string everything = everythingScript(arrangementTerm(SortType::modificationDate));
    // Four places take the term: arrangement and clean-up, once for the desktop and once for the
    // windows. The stored spelling with an underscore must not reach the script.
    EXPECT_EQ(occurrences(everything, "modification date"), 4u);
    EXPECT_EQ(occurrences(everything, "modification_date"), 0u);
    EXPECT_NE(everything.find("fen\xC3\xAAtres"), std::string::npos);  // U+00EA as one code point

    EXPECT_EQ(windowPathsScript(), kWindowPaths);
    EXPECT_EQ(windowPathsScript().size(), 487u);
}

TEST(FinderScripts, EscapingAndTrailingSlash) {
    // Both functions are applied to the raw path separately. Escaping puts a backslash before each
    // quote and backslash and leaves line breaks, tabs and non-ASCII text alone. Trimming drops a
    // single slash, so "/tmp/x//" becomes "/tmp/x/" and the root becomes empty.
    struct Case {
        std::string path;
        std::string escaped;
        std::string trimmed;
    } cases[] = {
        {"/Users/a/Projects/", "/Users/a/Projects/", "/Users/a/Projects"},
        {"/Users/a/Projects", "/Users/a/Projects", "/Users/a/Projects"},
        {"/", "/", ""},
        {"", "", ""},
        {"/tmp/x//", "/tmp/x//", "/tmp/x/"},
        {"/a/\"quoted\"", "/a/\\\"quoted\\\"", "/a/\"quoted\""},
        {"/a\\b", "/a\\\\b", "/a\\b"},
        {"/a\\\"b", "/a\\\\\\\"b", "/a\\\"b"},  // backslash then quote: three backslashes, then the quote
        {"/caf\u00e9/\u65e5\u672c", "/caf\u00e9/\u65e5\u672c", "/caf\u00e9/\u65e5\u672c"},
        {"/line\nfeed\t/", "/line\nfeed\t/", "/line\nfeed\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(appleScriptEscaped(c.path), c.escaped);
        EXPECT_EQ(droppingTrailingSlash(c.path), c.trimmed);
    }
}

TEST(FinderScripts, FolderTemplatesSpliceTheirPaths) {
    // The open and match texts are written as they stand in the script, after escaping. For "/say
    // \"hi\"/" both carry escaped quotes, but only open keeps the final slash.
    struct Case {
        std::string path;
        std::string open;
        std::string match;
    } cases[] = {
        {"/Users/a/Projects/", "/Users/a/Projects/", "/Users/a/Projects"},
        {"/", "/", ""},
        {"/x//", "/x//", "/x/"},
        {"/say \"hi\"/", "/say \\\"hi\\\"/", "/say \\\"hi\\\""},
        {"/back\\slash\\\"q", "/back\\\\slash\\\\\\\"q", "/back\\\\slash\\\\\\\"q"},
        {"/raw\nline/", "/raw\nline/", "/raw\nline"},
        {"/\u00e9t\u00e9/", "/\u00e9t\u00e9/", "/\u00e9t\u00e9"},
    };
    for (const std::string term : kTerms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(term + " " + c.path);
            // The term is filled in first so that a path cannot be changed by it. The open path
            // goes in before MATCH is replaced, so a case path must not contain that word.
            const std::string expectedOpen =
                replaceAll(replaceAll(replaceAll(kOpenFolder, "TERM", term), "OPEN", c.open), "MATCH", c.match);
            EXPECT_EQ(openFolderScript(c.path, term), expectedOpen);
            // openFolderScript takes the path as given and trims its comparison text itself, while
            // openedFolderScript is handed a path that is already trimmed and only escapes it. For
            // "/x//" the second one receives "/x/".
            const std::string trimmed = droppingTrailingSlash(c.path);
            const std::string expectedOpened =
                replaceAll(replaceAll(kOpenedFolder, "TERM", term), "MATCH", appleScriptEscaped(trimmed));
            EXPECT_EQ(openedFolderScript(trimmed, term), expectedOpened);
        }
    }
    // The root folder compares with the empty AppleScript text.
    EXPECT_NE(openFolderScript("/", "name").find("if winPath is \"\" then"), std::string::npos);
}

}  // namespace
}  // namespace quorvel
