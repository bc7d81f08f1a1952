/*
 * Checks, with tables of cases, how the program picks a desktop or a terminal front end and which
 * Qt platforms it tries for the displays a session names. Each case sets up the session facts as
 * plain values, passes them with the user's choice to decideFrontEnd, and compares the front end
 * chosen. It also looks for a phrase in the text that explains the decision, so the wording the
 * user reads is held in place too.
 */
#include <gtest/gtest.h>

#include "main/FrontEndSelection.h"

namespace quorvel {
namespace {

// The session, in short: graphical? display opened? tray? terminal on stdin?
SessionFacts session(bool graphical, bool opened, bool tray, bool terminal) {
    SessionFacts facts;
    facts.graphicalSession = graphical;
    facts.displayOpened = opened;
    facts.trayAvailable = tray;
    facts.startedFromTerminal = terminal;
    // The last row of the table looks for ":5" in the failure text, so this name and that row must
    // change together.
    facts.display = graphical ? ":5" : "";
    return facts;
}

// One row of the table. With fails set, the phrase is sought in decision.failure instead of
// decision.reason, and those rows expect desktop to be false.
struct Case {
    const char* name;
    FrontEndChoice choice;
    SessionFacts facts;
    bool desktop;
    const char* reasonOrFailure;  // a part of the log line, or of the failure
    bool fails;
};

TEST(FrontEndDecision, TheFrontEndSuitsHowTheProgramWasStartedAndTheLogSaysWhy) {
    const FrontEndChoice automatic = FrontEndChoice::automatic;
    // Several rows share their facts or differ in one, to show what tips the decision. With the
    // display open and no tray, automatic waits for a tray when there is no terminal but takes the
    // terminal when there is one; the same facts with an explicit desktop choice give the desktop.
    const std::vector<Case> cases{
        {"desktop with a tray", automatic, session(true, true, true, false), true, "has a tray", false},
        {"autostart before the panel", automatic, session(true, true, false, false), true, "waiting for a tray", false},
        {"a terminal in a session without tray", automatic, session(true, true, false, true), false,
         "started from a terminal", false},
        {"a terminal on an unreachable display", automatic, session(true, false, false, true), false,
         "cannot be opened", false},
        {"no display and no terminal", automatic, session(true, false, false, false), false,
         "no terminal to use instead", true},
        {"a console login", automatic, session(false, false, false, true), false, "no graphical session", false},
        {"--terminal in a desktop", FrontEndChoice::terminal, session(true, true, true, true), false, "--terminal",
         false},
        {"--desktop before the panel", FrontEndChoice::desktop, session(true, true, false, true), true,
         "the icon appears once one starts", false},
        {"--desktop with no display", FrontEndChoice::desktop, session(false, false, false, true), false,
         "no display (DISPLAY and WAYLAND_DISPLAY are unset)", true},
        {"--desktop on an unreachable display", FrontEndChoice::desktop, session(true, false, false, true), false,
         "the display :5 cannot be opened", true},
    };
    for (const Case& c : cases) {
        const FrontEndDecision decision = decideFrontEnd(c.choice, c.facts);
        EXPECT_EQ(decision.desktop, c.desktop) << c.name;
        const std::string& text = c.fails ? decision.failure : decision.reason;
        EXPECT_NE(text.find(c.reasonOrFailure), std::string::npos) << c.name << ": " << text;
        // Checked for every row, so a decision that succeeds must leave failure empty.
        EXPECT_EQ(decision.failure.empty(), !c.fails) << c.name;
        if (!c.fails) {
            EXPECT_FALSE(decision.reason.empty()) << c.name;
        }
    }
}

TEST(FrontEndDecision, AToolkitPlatformChosenByTheUserCountsAsADisplay) {
    SessionFacts facts = session(false, false, false, false);
    // The other four facts are false, so the desktop expected below can only come from this flag.
    facts.platformForced = true;
    EXPECT_TRUE(decideFrontEnd(FrontEndChoice::desktop, facts).failure.empty());
    EXPECT_TRUE(decideFrontEnd(FrontEndChoice::automatic, facts).desktop);
}

TEST(FrontEndDecision, OnlyTheDisplaysTheSessionNamesAreTriedBeforeOffscreen) {
    // Offscreen closes every list, and X11 goes before Wayland when both are named: ":0" with
    // "wayland-1" gives "xcb;wayland;offscreen".
    const struct {
        const char* x11;
        const char* wayland;
        const char* platforms;
    } cases[]{
        {":0", "", "xcb;offscreen"},
        {"", "wayland-1", "wayland;offscreen"},
        {":0", "wayland-1", "xcb;wayland;offscreen"},
        {"", "", "offscreen"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qtPlatformsToTry(c.x11, c.wayland), c.platforms) << c.x11 << " / " << c.wayland;
    }
}

}  // namespace
}  // namespace quorvel
