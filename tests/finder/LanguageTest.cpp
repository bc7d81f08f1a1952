// The AppleScript rules our scripts rely on, run by the interpreter.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FinderTestSupport.h"
#include "finder/FinderModel.h"

namespace quorvel::finder::test {
namespace {

// Feeds small script texts to the interpreter through a MemoryHost and checks the outcome, which
// is either a result or an error. Two tables cover the language itself: one pairs a script with
// the answer it must give, the other pairs a faulty script with the kind, line and wording of its
// error. Each row gets a fresh host, so no row sees variables or windows left by another. The
// fixture tests at the end run scripts on a Finder model with real folders, and then look at the
// model for what a script did before it returned or failed.
struct ResultCase {
    const char* what;
    std::string script;
    // Empty means that the script must end without returning anything, as in the last row; an
    // empty text would be a different answer.
    std::optional<std::string> result;
};

TEST(Language, ScriptsAnswerAsAppleScriptWould) {
    // Negative positions count from the end: "café/" has five characters, so 1 thru -2 is
    // characters 1 to 4 and drops just the slash, although é takes two bytes. In the exit repeat
    // row, i = 2 appends 1 and 2, leaves the inner loop at j = 3, and the outer loop still adds
    // its bar, which gives "12|".
    const ResultCase cases[] = {
        {"the five escapes", R"(return "a\\b\"c\nd\re\tf")", std::string("a\\b\"c\nd\re\tf")},
        {"raw line breaks inside text", "return \"one\ntwo\r\nthree\"", std::string("one\ntwo\r\nthree")},
        {"keywords in any case",
         "TELL APPLICATION \"FINDER\"\n    IF (COUNT OF FINDER WINDOWS) = 0 THEN RETURN \"none\"\nEnd Tell",
         std::string("none")},
        {"variable names in any case", "set windowCount to 3\nreturn WINDOWCOUNT", std::string("3")},
        {"text equality ignores case", R"(if "/Users/ME/x" is "/users/me/X" then return "same")", std::string("same")},
        {"beyond ASCII too", R"(if "ÉTÉ" = "été" then return "same")", std::string("same")},
        {"ends with ignores case", R"(if "Photos.JPG" ends with ".jpg" then return "yes")", std::string("yes")},
        {"but compares every character", R"(if "a-b" is "ab" then return "same"
return "different")", std::string("different")},
        {"comments run to the end of the line",
         "-- first\nset x to \"a\" -- trailing\n-- set x to \"b\"\nreturn x", std::string("a")},
        {"two dashes inside text are text", R"(return "a -- b")", std::string("a -- b")},
        {"text ranges count characters", R"(return text 1 thru -2 of "café/")", std::string("café")},
        {"positive ranges", R"(return text 2 thru 3 of "héllo")", std::string("él")},
        {"negative ranges", R"(return text -3 thru -1 of "abcdef")", std::string("def")},
        {"an error inside try is swallowed", R"(set p to "/"
try
    set p to text 1 thru -2 of p
    set p to "not reached"
end try
return p)", std::string("/")},
        {"exit repeat leaves the innermost loop only", R"(set out to ""
repeat with i from 1 to 3
    repeat with j from 1 to 3
        if j > i then exit repeat
        set out to out & j
    end repeat
    set out to out & "|"
end repeat
return out)", std::string("1|12|123|")},
        {"return ends the script from inside loops", R"(repeat with i from 1 to 5
    if i = 3 then return i
end repeat
return "never")", std::string("3")},
        {"counting down", R"(set s to ""
repeat with i from 3 to 1 by -1
    set s to s & i
end repeat
return s)", std::string("321")},
        {"else if chains share one end if", R"(set n to 2
if n = 1 then
    return "one"
else if n = 2 then
    return "two"
else
    return "many"
end if)", std::string("two")},
        {"missing value", "set t to missing value\nif t is missing value then return \"missing\"", std::string("missing")},
        {"a real number", "return 1.5", std::string("1.5")},
        {"no return answers nothing", "set x to 1", std::nullopt},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHost host("/nonexistent-desktop");
        const ScriptOutcome outcome = host.run(c.script);
        // ASSERT ends the whole test at the first row that fails to run, whereas a wrong result
        // below lets the later rows go on. The streamed text is evaluated on failure alone, so the
        // error is dereferenced only when there is one.
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_EQ(outcome.result, c.result);
    }
}

struct ErrorCase {
    const char* what;
    std::string script;
    // Tells text that does not parse from a script that parses and then fails: 1 & 2 is a runtime
    // error, but 1 + 2 is a syntax error because the plus sign is no known character.
    ScriptError::Kind kind;
    int line;
    // A part of the message, so the wording around it can change without touching the table.
    std::string mentions;
};

TEST(Language, ErrorsNameTheProblemAndTheLine) {
    using K = ScriptError::Kind;
    // In the row that is not UTF-8, the hex escape \xff ends at the backslash after it. A hex
    // digit put there instead would be read as part of the escape.
    const ErrorCase cases[] = {
        {"unknown escape", "set x to 1\nreturn \"a\\qb\"", K::syntax, 2, "Unknown escape \u201c\\q\u201d"},
        {"unterminated text", "set x to 1\nreturn \"abc", K::syntax, 2, "found end of script"},
        {"not UTF-8", "set x to 1\nreturn \"\xff\"", K::syntax, 2, "not UTF-8"},
        {"runtime error outside try", "set p to \"/\"\nset p to text 1 thru -2 of p\nreturn p", K::runtime, 2,
         "Can't get text 1 thru -2 of \"/\""},
        {"undefined variable", "set a to 1\nreturn nothing", K::runtime, 2, "variable nothing is not defined"},
        {"a condition that is no boolean", "if 1 then return 2", K::runtime, 1, "into type boolean"},
        {"joining numbers", "return 1 & 2", K::runtime, 1, "joins text"},
        {"a command we don't know", "display dialog \"hi\"", K::syntax, 1, "not part of the script language"},
        {"arithmetic", "set x to 1 + 2", K::syntax, 1, "Unknown character \u201c+\u201d"},
        {"another application", "tell application \"Safari\"\nend tell", K::syntax, 1, "Only application \"Finder\""},
        {"a Finder term outside tell", "set n to count of windows", K::syntax, 1, "use it inside tell application"},
        {"on error", "try\n    set x to 1\non error\nend try", K::syntax, 3, "on error"},
        {"another repeat form", "repeat 3 times\nend repeat", K::syntax, 1, "repeat with"},
        {"missing end", "tell application \"Finder\"\n    activate\n", K::syntax, 3, "Expected \u201cend tell\u201d"},
        {"mismatched end", "if true then\n    set x to 1\nend tell", K::syntax, 3, "Expected \u201cend if\u201d"},
        {"exit outside a loop", "set x to 1\nexit repeat", K::syntax, 2, "inside a repeat loop"},
        {"clean up without a criterion", "tell application \"Finder\"\n    clean up window of desktop\nend tell",
         K::syntax, 2, "clean up needs one"},
        {"an unknown criterion", "tell application \"Finder\"\n    clean up window of desktop by label\nend tell",
         K::syntax, 2, "name, kind, modification date, creation date or size"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHost host("/nonexistent-desktop");
        const ScriptOutcome outcome = host.run(c.script);
        // Has to stop the test on failure, since every check below dereferences the error.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind, c.kind);
        EXPECT_EQ(outcome.error->line, c.line);
        EXPECT_NE(outcome.error->message.find(c.mentions), std::string::npos) << outcome.error->message;
        EXPECT_NE(outcome.error->describe().find("line " + std::to_string(c.line)), std::string::npos);
        // A script that fails gives no result, not even where return is the statement that failed,
        // as in the 1 & 2 row.
        EXPECT_FALSE(outcome.result);
    }
}

class LanguageOnFinder : public TempHome {};

// The loop is left in its first pass, so first holds what w was bound to. Its target is read once
// before and once after the second folder opens. Had set stored the window itself, both halves of
// the answer would name folder one.
TEST_F(LanguageOnFinder, RepeatWithInBindsAReferenceThatIsLookedUpWhenUsed) {
    MemoryHost host(desktop());
    ASSERT_TRUE(host.model.openFolder(makeFolder("one")));
    // "w" is "item 1 of every Finder window": once another folder comes to the
    // front, the same reference names that window.
    const std::string script = "tell application \"Finder\"\n"
                               "    repeat with w in Finder windows\n"
                               "        set first to w\n"
                               "        exit repeat\n"
                               "    end repeat\n"
                               "    set before to POSIX path of (target of first as alias)\n"
                               "    open (POSIX file \"" + makeFolder("two") + "\" as alias)\n"
                               "    return before & \"|\" & POSIX path of (target of first as alias)\n"
                               "end tell";
    const ScriptOutcome outcome = host.run(script);
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // The POSIX path of a folder's alias ends in a slash, which path() does not add, hence the
    // slash after each name.
    EXPECT_EQ(outcome.result, path("one") + "/|" + path("two") + "/");
}

TEST_F(LanguageOnFinder, ReturnLeavesTheRestUndoneAndDelayUsesTheSleeper) {
    MemoryHost host(desktop());
    // With the editor in front, the activate that follows return would leave a trace if it ran:
    // Finder would be the frontmost application at the end.
    host.model.setFrontmostApplication("com.example.editor");
    const ScriptOutcome outcome = host.run(
        "tell application \"Finder\"\n    delay 1.0\n    delay 2\n    return \"early\"\n    activate\nend tell");
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, "early");
    // A real and a whole number both reach the sleeper as seconds, in the order of the script.
    EXPECT_EQ(host.delays, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(host.model.frontmostApplication(), "com.example.editor");
}

TEST_F(LanguageOnFinder, WhatRanBeforeARuntimeErrorStaysDone) {
    MemoryHost host(desktop());
    host.model.setFrontmostApplication("com.example.editor");
    const ScriptOutcome outcome = host.run(
        "tell application \"Finder\"\n    activate\n    open (POSIX file \"" + path("missing") + "\" as alias)\nend tell");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->line, 3);
    EXPECT_NE(outcome.error->message.find("wasn't found"), std::string::npos);
    EXPECT_EQ(host.model.frontmostApplication(), kFinderBundleId);
    EXPECT_TRUE(host.model.windows().empty());
}

}  // namespace
}  // namespace quorvel::finder::test
