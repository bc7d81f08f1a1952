/*
 * Checks that parsing a strings table yields a map of entries plus a list of problems, each with
 * the line it was found on, and that TableLocalizer looks keys up in such a map. A malformed entry
 * does not stop the parse, so the tests compare both what was kept and what was reported. The
 * localizer falls back to the key itself.
 */
#include <gtest/gtest.h>

#include "platform/StringsTable.h"
#include "platform/TableLocalizer.h"

namespace quorvel {
namespace {

TEST(StringsTable, ReadsEntriesCommentsAndEscapes) {
    const std::string text =
        "\xEF\xBB\xBF/* A block\n comment */\n"
        "// a line comment\n"
        "\"plain\" = \"Plain text\";\n"
        "\"escapes\" = \"say \\\"hi\\\"\\nback\\\\slash\\ttab\";\n"
        "  \"spaced\"   =   \"x\"  ;  /* trailing */\n"
        "\"emoji\" = \"\xE2\x9C\x85 done\";\n"
        "\"multi\" = \"line one\nline two\";\n";
    const StringsTable table = StringsTable::parse(text);
    EXPECT_TRUE(table.problems.empty());
    EXPECT_EQ(table.entries.at("plain"), "Plain text");
    EXPECT_EQ(table.entries.at("escapes"), "say \"hi\"\nback\\slash\ttab");
    EXPECT_EQ(table.entries.at("spaced"), "x");
    EXPECT_EQ(table.entries.at("emoji"), "\xE2\x9C\x85 done");
    EXPECT_EQ(table.entries.at("multi"), "line one\nline two");
}

TEST(StringsTable, MalformedLinesAreReportedAndSkipped) {
    const std::string text =
        "\"good1\" = \"one\";\n"
        "\"missing semicolon\" = \"x\"\n"
        "\"good2\" = \"two\";\n"
        "bare = \"unquoted key\";\n"
        "\"bad escape\" = \"\\q\";\n"
        "\"no equals\" \"value\";\n"
        "\"good3\" = \"three\";\n"
        "\"unterminated\" = \"runs off the end";
    const StringsTable table = StringsTable::parse(text);
    EXPECT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.entries.at("good1"), "one");
    EXPECT_EQ(table.entries.at("good2"), "two");
    EXPECT_EQ(table.entries.at("good3"), "three");
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(table.problems.size(), 5u);
    EXPECT_EQ(table.problems[0].line, 2);
    EXPECT_EQ(table.problems[1].line, 4);
    EXPECT_EQ(table.problems[2].line, 5);
    EXPECT_EQ(table.problems[3].line, 6);
    EXPECT_EQ(table.problems[4].line, 8);
}

TEST(StringsTable, UnterminatedCommentEndsTheTable) {
    const StringsTable table = StringsTable::parse("\"a\" = \"1\";\n/* never closed\n\"b\" = \"2\";");
    EXPECT_EQ(table.entries.size(), 1u);
    ASSERT_EQ(table.problems.size(), 1u);
    EXPECT_EQ(table.problems[0].line, 2);
}

TEST(TableLocalizer, AMissingKeyComesBackAsTheKey) {
    const TableLocalizer localizer(std::map<std::string, std::string>{{"menu.quit", "Quit"}});
    EXPECT_EQ(localizer("menu.quit"), "Quit");
    EXPECT_EQ(localizer("menu.unknown"), "menu.unknown");
}

}  // namespace
}  // namespace quorvel
