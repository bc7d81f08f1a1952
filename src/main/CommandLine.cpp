/*
 * Turns the arguments into a CommandLine value without printing anything or touching the session.
 * The first argument decides the path: one without a leading dash is a command and is parsed with
 * its operands, anything else goes through the option loop. Errors travel back as a value of kind
 * usageError, whose message the caller prints. The loop does not know --finder, though the help
 * lists it, so that option has to be taken out of the arguments beforehand.
 */
#include "main/CommandLine.h"

#include <charconv>
#include <map>

#include "settings/Settings.h"

namespace quorvel {

// The slot range 1 to 5 is spelled out here and in parseAlign's messages, while the check itself
// uses Settings::favoriteSlotCount; a change of that count has to reach the texts too.
const char* const kCommandLineHelp = R"(Usage: quorvel [--desktop | --terminal] [--verbose] [--finder NAME]
       quorvel align window|desktop|downloads|documents|everything
       quorvel align favourite N
       quorvel menu | quit
       quorvel --version | --help

Quorvel keeps the icons of Finder's icon views in order. On Linux its scripts
drive the desktop's own file manager (Xfce's Thunar, MATE's Caja, Cinnamon's
Nemo, and their desktops) or, where none is supported, the Finder stand-in, which quorvel-finder lets you play the
user of.

  --desktop    use the desktop front end: a tray icon whose menu is the status
               menu, dialogs as windows, notifications through the desktop's
               notification server, and the global hot key as an X11 key grab
  --terminal   use the terminal front end: the status item is a line of text,
               Enter opens its menu, numbers choose items, questions and
               notifications appear in the terminal
               Without either, quorvel uses the desktop front end in a
               graphical session (DISPLAY or WAYLAND_DISPLAY), waiting for a
               tray when none is there yet; only when started from a terminal
               of a session without a tray does it use the terminal front end.
  --verbose    also write every log line to the standard error
  --finder auto|stand-in|xfce|caja|nemo|dolphin|nautilus
               what the scripts arrange: Thunar and xfdesktop (Xfce), Caja
               (MATE), Nemo and nemo-desktop (Cinnamon), Dolphin's windows
               (KDE), GNOME Files' windows (GNOME), or the stand-in; auto
               (the default) picks the one that is running
  --version    print the version
  -h, --help   show this help

Commands for the running Quorvel (over the session bus); each does what the
menu item of the same name does, and returns at once:
  align window       Align Active Window
  align desktop      Align Desktop
  align downloads    Align Downloads
  align documents    Align Documents
  align everything   Align Everything
  align favourite N  the favourite folder in slot N (1 to 5)
  menu               open the status menu
  quit               Quit Quorvel

Only one Quorvel runs per session: a second start opens the first one's menu.
Bind "quorvel align window" to a key in your desktop's keyboard settings for a
hot key that works under Wayland too.

The log is $XDG_STATE_HOME/quorvel/quorvel.log, the preferences
$XDG_CONFIG_HOME/quorvel/com.quorvel.app.plist.
)";

namespace {

CommandLine usageError(std::string message) {
    CommandLine line;
    line.kind = CommandLine::Kind::usageError;
    line.error = std::move(message);
    return line;
}

// The slot stays 0 for every command but alignFavourite, the only one that carries a number.
CommandLine control(ControlCommand command, std::int64_t slot = 0) {
    CommandLine line;
    line.kind = CommandLine::Kind::control;
    line.request = {command, slot};
    return line;
}

CommandLine parseAlign(const std::vector<std::string>& arguments) {
    // Built once, on the first call. The favourite target is not in the table because it needs a
    // slot number and is handled before the lookup.
    static const std::map<std::string, ControlCommand> targets{
        {"window", ControlCommand::alignWindow},       {"desktop", ControlCommand::alignDesktop},
        {"downloads", ControlCommand::alignDownloads}, {"documents", ControlCommand::alignDocuments},
        {"everything", ControlCommand::alignEverything}};
    // Has to come first, since arguments[1] is read right after it.
    if (arguments.size() < 2) return usageError("align what? (window, desktop, downloads, documents, everything, favourite N)");
    const std::string& target = arguments[1];
    if (target == "favourite" || target == "favorite") {
        if (arguments.size() != 3) return usageError("align favourite takes one slot number, 1 to 5");
        const std::string& text = arguments[2];
        int slot = 0;
        // The whole text must be a number in range: "3" passes, "3x" leaves end at the x, "+3" and
        // an empty text do not parse, "-1" parses but is below 1, and a number too large for int
        // sets failure.
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), slot);
        if (failure != std::errc() || end != text.data() + text.size() || slot < 1 ||
            slot > Settings::favoriteSlotCount) {
            return usageError("no favourite slot " + text + " (slots are 1 to 5)");
        }
        return control(ControlCommand::alignFavourite, slot);
    }
    const auto found = targets.find(target);
    // The target is checked before the operand count, so "align foo bar" complains about foo and
    // not about bar.
    if (found == targets.end()) return usageError("cannot align " + target + " (see --help)");
    // At least two arguments are certain by now, so a count other than 2 means that arguments[2]
    // exists.
    if (arguments.size() != 2) return usageError("unexpected " + arguments[2] + " after align " + target);
    return control(found->second);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    // An empty string has no leading dash either, so it is taken for a command and reported as
    // unknown.
    if (!arguments.empty() && !arguments[0].starts_with('-')) {
        const std::string& command = arguments[0];
        if (command == "align") return parseAlign(arguments);
        if (command == "menu" || command == "quit") {
            if (arguments.size() != 1) return usageError("unexpected " + arguments[1] + " after " + command);
            return control(command == "menu" ? ControlCommand::showMenu : ControlCommand::quit);
        }
        return usageError("unknown command " + command + " (see --help)");
    }
    CommandLine line;
    // Options are read from left to right and the first help, version or error ends the reading:
    // "--help --bogus" shows the help, "--bogus --help" is a usage error. A command word after an
    // option, as in "--verbose menu", is refused as an unknown option.
    for (const std::string& argument : arguments) {
        if (argument == "-h" || argument == "--help") {
            line.kind = CommandLine::Kind::help;
            return line;
        }
        if (argument == "--version") {
            line.kind = CommandLine::Kind::version;
            return line;
        }
        if (argument == "--verbose") {
            line.verbose = true;
        } else if (argument == "--desktop" || argument == "--terminal") {
            const auto choice = argument == "--desktop" ? FrontEndChoice::desktop : FrontEndChoice::terminal;
            // Only a differing earlier choice conflicts; giving the same option twice is accepted.
            if (line.frontEnd != FrontEndChoice::automatic && line.frontEnd != choice) {
                return usageError("--desktop and --terminal exclude each other");
            }
            line.frontEnd = choice;
        } else {
            return usageError("unknown option " + argument + " (see --help)");
        }
    }
    // The defaults stand for whatever was not given, so no arguments at all mean a run with the
    // automatic front end.
    return line;
}

}  // namespace quorvel
