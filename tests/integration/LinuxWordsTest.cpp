// The program's own tables as the Linux localiser loads them: a real file
// manager's name where Finder's stood, Linux names for keys, both languages.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "linux/StringsLocalizer.h"
#include "platform/StringsTable.h"
#include "support/RecordingLog.h"
#include "support/TestResources.h"

namespace quorvel::integration {
namespace {

// Answers true at the first hit, whether the word Finder or one of the command, option, control
// and shift glyphs. Both tables and results are searched as plain bytes, so a hit inside a longer
// word counts as well.
bool namesAMac(const std::string& text) {
    for (const char* word : {"Finder", "\u2318", "\u2325", "\u2303", "\u21E7"}) {
        if (text.find(word) != std::string::npos) return true;
    }
    return false;
}

struct Words {
    std::string language;
    std::optional<std::string> fileManager;
};

// Each test body runs once for every pair of language and file manager listed at the end. An
// absent name means that no real file manager is known.
class LinuxWords : public ::testing::TestWithParam<Words> {
protected:
    test::RecordingLog log;
    // The log must be declared before the localizer: members are built in declaration order and
    // the localizer's constructor is given the log. What is logged while the tables load is
    // therefore there when the test body starts.
    StringsLocalizer localizer{QUORVEL_RESOURCE_DIR, GetParam().language, log, GetParam().fileManager};
};

TEST_P(LinuxWords, EveryTableLoadsCleanlyAndKeysAreWrittenAsLinuxDesktopsWriteThem) {
    // The message after << is evaluated only when the expectation fails, so front() is not reached
    // while the list is empty.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    const bool french = GetParam().language == "fr";
    // The expected texts show how the bits add up: 0x1B00 is 0x1000 Ctrl, 0x0800 Alt, 0x0200 Shift
    // and 0x0100 Super, written in that order. 0x0400 adds no word, and an empty key leaves no
    // plus sign at the end.
    struct Case {
        std::uint32_t modifiers;
        std::string key;
        std::string english;
        std::string french;
    } cases[] = {
        {0x0900, "G", "Alt+Super+G", "Alt+Super+G"},
        {0x1000, "Q", "Ctrl+Q", "Ctrl+Q"},
        {0x1B00, "A", "Ctrl+Alt+Shift+Super+A", "Ctrl+Alt+Maj+Super+A"},
        {0x0300, "Space", "Shift+Super+Space", "Maj+Super+Espace"},
        {0x1100, "", "Ctrl+Super", "Ctrl+Super"},
        {0x0400, "G", "G", "G"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizer.keyCombinationText(c.modifiers, c.key), french ? c.french : c.english);
    }
    EXPECT_FALSE(namesAMac(localizer("hotkey.instruction"))) << localizer("hotkey.instruction");
}

// On a real desktop no text says Finder and each names the file manager
// where Finder's name stood; with the stand-in, Finder's words stay.
TEST_P(LinuxWords, TheFileManagersNameStandsWhereFindersStood) {
    const StringsTable table = test::loadStringsTable(GetParam().language);
    for (const auto& [key, standIn] : table.entries) {
        SCOPED_TRACE(key);
        const std::string shown = localizer(key);
        if (!GetParam().fileManager) {
            // This one text may differ from the table even without a file manager, because the
            // test above demands that it name neither Finder nor a Mac key.
            if (key != "hotkey.instruction") {
                EXPECT_EQ(shown, standIn);
            }
            continue;
        }
        EXPECT_EQ(shown.find("Finder"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("{file_manager}"), std::string::npos) << shown;
        if (standIn.find("Finder") != std::string::npos) {
            EXPECT_NE(shown.find(*GetParam().fileManager), std::string::npos) << shown;
        }
    }
    // Asked for by its key, so the name is checked here even if the loop met no entry with Finder
    // in it.
    const std::string title = localizer("install.title");
    EXPECT_NE(title.find(GetParam().fileManager.value_or("Finder")), std::string::npos) << title;
}

// GNOME Files is "Files" in English and "Fichiers" in French, as GNOME names it.
TEST(LinuxWordsNames, AFileManagerKnownByAnotherNameInALanguageIsCalledSo) {
    // Both rounds hand over the same name, Files, so Fichiers has to come from the localizer's own
    // knowledge of the language.
    for (const auto& [language, name] : {std::pair{"en", "Files"}, std::pair{"fr", "Fichiers"}}) {
        test::RecordingLog log;
        const StringsLocalizer localizer{QUORVEL_RESOURCE_DIR, language, log, std::string("Files")};
        EXPECT_NE(localizer("install.title").find(name), std::string::npos) << localizer("install.title");
        EXPECT_NE(localizer("notify.no_window").find(name), std::string::npos) << localizer("notify.no_window");
    }
    test::RecordingLog log;
    // A name with no French form of its own must pass through unchanged.
    const StringsLocalizer thunar{QUORVEL_RESOURCE_DIR, "fr", log, std::string("Thunar")};
    EXPECT_NE(thunar("install.title").find("Thunar"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LinuxWords,
                         ::testing::Values(Words{"en", std::nullopt}, Words{"fr", std::nullopt},
                                           Words{"en", "Thunar"}, Words{"fr", "Dolphin"}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The four cases become en_StandIn, fr_StandIn,
                             // en_Thunar and fr_Dolphin.
                             return info.param.language + "_" + info.param.fileManager.value_or("StandIn");
                         });

}  // namespace
}  // namespace quorvel::integration
