// Choosing what stands behind "Finder": the option and the detection.
#include <gtest/gtest.h>

#include <vector>

#include "desktops/FinderBackends.h"

namespace quorvel::desktops {
namespace {

TEST(FinderBackends, DetectsXfceOnlyWhenItsProgramsRunAndNoOtherDesktopIsNamed) {
    struct Case {
        const char* currentDesktop;
        bool thunar;
        bool xfdesktop;
        FinderBackend expected;
    };
    const Case cases[] = {
        {"XFCE", true, true, FinderBackend::xfce},
        {"", false, true, FinderBackend::xfce},
        {"ubuntu:XFCE", true, false, FinderBackend::xfce},
        {"xfce", true, false, FinderBackend::xfce},
        {"XFCE", false, false, FinderBackend::standIn},
        {"GNOME", true, true, FinderBackend::standIn},
        {"", false, false, FinderBackend::standIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currentDesktop) + (c.thunar ? " thunar" : "") + (c.xfdesktop ? " xfdesktop" : ""));
        EXPECT_EQ(detectBackend({c.currentDesktop, c.thunar, c.xfdesktop}), c.expected);
    }
}

TEST(FinderBackends, DetectsCajaWhenItRunsAndTheSessionIsMateOrUnnamed) {
    struct Case {
        const char* currentDesktop;
        bool thunar;
        bool caja;
        FinderBackend expected;
    };
    // A named session settles which of two running file managers counts. Without a name a fixed
    // order does, and Xfce comes before Caja.
    const Case cases[] = {
        {"MATE", false, true, FinderBackend::caja},
        {"", false, true, FinderBackend::caja},
        {"MATE", true, true, FinderBackend::caja},  // Thunar started inside MATE is not the desktop
        {"XFCE", true, true, FinderBackend::xfce},
        {"", true, true, FinderBackend::xfce},
        {"GNOME", false, true, FinderBackend::standIn},
        {"MATE", false, false, FinderBackend::standIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currentDesktop) + (c.thunar ? " thunar" : "") + (c.caja ? " caja" : ""));
        EXPECT_EQ(detectBackend({c.currentDesktop, c.thunar, false, c.caja}), c.expected);
    }
    // The signals come through a callback, so the automatic choice is tested without a session
    // bus.
    const auto found = chooseBackend(FinderRequest::automatic, [] { return SessionSignals{"MATE", false, false, true}; });
    EXPECT_EQ(found.backend, FinderBackend::caja);
    EXPECT_EQ(found.logLine, "Finder: MATE, Caja's windows and desktop (found Caja on the session bus)");
    EXPECT_EQ(backendName(found.backend), "caja");
}

TEST(FinderBackends, DetectsNemoWhenItRunsAndTheSessionIsCinnamonOrUnnamed) {
    struct Case {
        const char* currentDesktop;
        bool caja;
        bool nemo;
        FinderBackend expected;
    };
    // With both running and no name, Caja wins over Nemo; the name X-Cinnamon turns that round.
    const Case cases[] = {
        {"X-Cinnamon", false, true, FinderBackend::nemo},
        {"", false, true, FinderBackend::nemo},
        {"X-Cinnamon", true, true, FinderBackend::nemo},
        {"", true, true, FinderBackend::caja},
        {"MATE", false, true, FinderBackend::standIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currentDesktop) + (c.caja ? " caja" : "") + (c.nemo ? " nemo" : ""));
        EXPECT_EQ(detectBackend({c.currentDesktop, false, false, c.caja, c.nemo}), c.expected);
    }
}

TEST(FinderBackends, DetectsDolphinWhenItRunsAndTheSessionIsKdeOrUnnamed) {
    struct Case {
        const char* currentDesktop;
        bool nemo;
        bool dolphin;
        FinderBackend expected;
    };
    // Without a name Nemo comes before Dolphin. Together with the tables above, the order is Xfce,
    // Caja, Nemo, Dolphin.
    const Case cases[] = {
        {"KDE", false, true, FinderBackend::dolphin},
        {"", false, true, FinderBackend::dolphin},
        {"KDE", true, true, FinderBackend::dolphin},  // Nemo started inside Plasma is not the desktop
        {"", true, true, FinderBackend::nemo},
        {"GNOME", false, true, FinderBackend::standIn},
        {"KDE", false, false, FinderBackend::standIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currentDesktop) + (c.nemo ? " nemo" : "") + (c.dolphin ? " dolphin" : ""));
        EXPECT_EQ(detectBackend({c.currentDesktop, false, false, false, c.nemo, c.dolphin}), c.expected);
    }
}

TEST(FinderBackends, AutomaticChoiceNamesWhatItFound) {
    const auto none = chooseBackend(FinderRequest::automatic, [] { return SessionSignals{}; });
    EXPECT_EQ(none.backend, FinderBackend::standIn);
    EXPECT_EQ(none.logLine, "Finder: the stand-in (no supported desktop is running)");
    // These signals would be detected as Xfce, so the result shows that an explicit request wins.
    const auto asked = chooseBackend(FinderRequest::standIn, [] { return SessionSignals{"XFCE", true, true}; });
    EXPECT_EQ(asked.backend, FinderBackend::standIn);
    EXPECT_FALSE(scriptHostFactory(asked.backend, {}));
}

TEST(FinderBackends, TheOptionIsTakenOutOfTheArguments) {
    struct Case {
        std::vector<std::string> args;
        FinderRequest request;
        bool given;
        std::vector<std::string> rest;
        bool bad;
    };
    // The value may follow as the next argument or after an equals sign. The given flag tells a
    // request the user made from the automatic default.
    const std::vector<Case> cases{
        {{"quorvel", "--verbose"}, FinderRequest::automatic, false, {"--verbose"}, false},
        {{"quorvel", "--finder", "xfce", "--verbose"}, FinderRequest::xfce, true, {"--verbose"}, false},
        {{"quorvel-finder", "--finder=stand-in", "run", "f"}, FinderRequest::standIn, true, {"run", "f"}, false},
        {{"quorvel", "--finder=caja"}, FinderRequest::caja, true, {}, false},
        {{"quorvel", "--finder", "nemo"}, FinderRequest::nemo, true, {}, false},
        {{"quorvel", "--finder", "dolphin"}, FinderRequest::dolphin, true, {}, false},
        {{"quorvel", "--finder", "gnome"}, FinderRequest::automatic, false, {}, true},
        {{"quorvel", "--finder"}, FinderRequest::automatic, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "");
        // A writable copy, because argv holds char pointers into it; its strings must not be
        // resized or moved once those are taken.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& arg : storage) argv.push_back(arg.data());
        // Ends argv with a null pointer, as main() gets it; argc doesn't count it.
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        const FinderOption option = takeFinderOption(argc, argv.data());
        EXPECT_EQ(!option.error.empty(), c.bad);
        // After an error only the error is checked, so the other expected values in the last two
        // rows go unused.
        if (c.bad) continue;
        EXPECT_EQ(option.request, c.request);
        EXPECT_EQ(option.given, c.given);
        // takeFinderOption() has to lower argc too: in the second row it goes from 4 to 2, which
        // leaves --verbose as the one argument after the program's name.
        EXPECT_EQ(std::vector<std::string>(argv.data() + 1, argv.data() + argc), c.rest);
    }
}

}  // namespace
}  // namespace quorvel::desktops
