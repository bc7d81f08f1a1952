/*
 * Checks how a list of words, without the program's name, is parsed into a CommandLine. The kind
 * decides which other fields matter: a request for control, the front end and verbosity for run,
 * an error text for a usage error. Most cases sit in tables of input and expected result, and
 * parsing is called afresh for each, so cases do not depend on one another.
 */
#include <gtest/gtest.h>

#include "main/CommandLine.h"

namespace quorvel {
namespace {

using Kind = CommandLine::Kind;

struct ControlCase {
    std::vector<std::string> arguments;
    ControlRequest request;
};

TEST(CommandLine, EachCommandBecomesTheRequestOfItsMenuItem) {
    // Both spellings, favourite and favorite, give the same command. Slots 1 and 5 are the ends of
    // the accepted range, as 0 and 6 are refused further down; commands without a slot carry 0.
    const std::vector<ControlCase> cases{
        {{"align", "window"}, {ControlCommand::alignWindow, 0}},
        {{"align", "desktop"}, {ControlCommand::alignDesktop, 0}},
        {{"align", "downloads"}, {ControlCommand::alignDownloads, 0}},
        {{"align", "documents"}, {ControlCommand::alignDocuments, 0}},
        {{"align", "everything"}, {ControlCommand::alignEverything, 0}},
        {{"align", "favourite", "1"}, {ControlCommand::alignFavourite, 1}},
        {{"align", "favorite", "5"}, {ControlCommand::alignFavourite, 5}},
        {{"menu"}, {ControlCommand::showMenu, 0}},
        {{"quit"}, {ControlCommand::quit, 0}},
    };
    for (const auto& [arguments, request] : cases) {
        const CommandLine line = parseCommandLine(arguments);
        // The first and last words identify the case in a failure message, so no list in the table
        // may be empty.
        EXPECT_EQ(line.kind, Kind::control) << arguments.front() << " " << arguments.back();
        EXPECT_EQ(line.request, request) << arguments.front() << " " << arguments.back();
    }
}

TEST(CommandLine, OptionsChooseTheFrontEndAndTheLog) {
    // No words at all is a valid start: the program runs and picks its front end itself.
    EXPECT_EQ(parseCommandLine({}).kind, Kind::run);
    EXPECT_EQ(parseCommandLine({}).frontEnd, FrontEndChoice::automatic);
    // Verbosity and the front end are independent, and giving one first does not hide the other.
    const CommandLine desktop = parseCommandLine({"--verbose", "--desktop"});
    EXPECT_EQ(desktop.kind, Kind::run);
    EXPECT_EQ(desktop.frontEnd, FrontEndChoice::desktop);
    EXPECT_TRUE(desktop.verbose);
    // Repeating the same front end is no conflict; only two different ones exclude each other.
    EXPECT_EQ(parseCommandLine({"--terminal", "--terminal"}).frontEnd, FrontEndChoice::terminal);
    // Help and version win over whatever else is there.
    EXPECT_EQ(parseCommandLine({"--desktop", "-h"}).kind, Kind::help);
    EXPECT_EQ(parseCommandLine({"--help"}).kind, Kind::help);
    EXPECT_EQ(parseCommandLine({"--terminal", "--version"}).kind, Kind::version);
}

TEST(CommandLine, MistakesAreUsageErrorsThatNameWhatWasWrong) {
    // Each text is a fragment that the error must contain, not the whole message. The slot has to
    // be a number from its first character to its last, so 2x is not read as 2. The twenty nines
    // exceed 64 bits and must be refused, not wrapped round to some slot that exists.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--desktop", "--terminal"}, "exclude each other"},
        {{"--colour"}, "--colour"},
        {{"align"}, "align what?"},
        {{"align", "kitchen"}, "kitchen"},
        {{"align", "window", "now"}, "now"},
        {{"align", "favourite"}, "one slot number"},
        {{"align", "favourite", "0"}, "no favourite slot 0"},
        {{"align", "favourite", "6"}, "no favourite slot 6"},
        {{"align", "favourite", "2x"}, "no favourite slot 2x"},
        {{"align", "favourite", "-1"}, "no favourite slot -1"},
        {{"align", "favourite", "99999999999999999999"}, "no favourite slot"},
        {{"align", "favourite", "1", "2"}, "one slot number"},
        {{"menu", "now"}, "now"},
        {{"status"}, "unknown command status"},
        // A command is the first word; after options it is not one.
        {{"--verbose", "quit"}, "quit"},
    };
    for (const auto& [arguments, message] : cases) {
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.kind, Kind::usageError) << arguments.back();
        // The word at fault is looked for in the message, so a general complaint without it would
        // fail.
        EXPECT_NE(line.error.find(message), std::string::npos) << line.error;
    }
}

}  // namespace
}  // namespace quorvel
