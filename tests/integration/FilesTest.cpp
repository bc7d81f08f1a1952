// The file system, the login item, the log, the localiser and the small
// system services, on real files in a temporary home.

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <functional>
#include <filesystem>
#include <regex>
#include <set>

#include "TempHome.h"
#include "linux/FileLog.h"
#include "linux/LinuxFileSystem.h"
#include "linux/LinuxSystemServices.h"
#include "linux/StringsLocalizer.h"
#include "linux/XdgAutostartLoginItem.h"
#include "support/RecordingLog.h"

namespace quorvel::integration {
namespace {

using Files = TempHome;

TEST_F(Files, AtomicWriteReplacesTheWholeContentWithAPrivateFile) {
    LinuxFileSystem files;
    // Much longer than the text that replaces it: a write in place without truncation would leave
    // a tail of x behind.
    const std::string script = makeFile("script.applescript", std::string(10000, 'x'));
    ::chmod(script.c_str(), 0644);
    // The writer returns an optional error, so an empty result, read as false, means success.
    ASSERT_FALSE(files.writeStringAtomically(script, "tell application \"Finder\" -- \u00E9t\u00E9\n"));
    EXPECT_EQ(readFile(script), "tell application \"Finder\" -- \u00E9t\u00E9\n");
    // The old file was 0644, so its mode must not be carried over to the new one.
    EXPECT_EQ(modeOf(script), 0600u);
    // Counts the entries of the home folder. The script must be the only one; a temporary file
    // left behind would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator()), 1);

    // A missing parent folder is reported, with its path in the description, and not created.
    const auto failed = files.writeStringAtomically(path("no such folder/x"), "text");
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->description.find("no such folder"), std::string::npos);
}

// The app writes the same scripts again and again: a file that already holds
// the text is left alone (no new file, no flush), anything else is replaced.
TEST_F(Files, WritingTheSameTextAgainLeavesTheFileAlone) {
    LinuxFileSystem files;
    const std::string script = path("script.applescript");
    // Uses lstat so that a link yields its own inode and not that of its target. A file that is
    // missing yields 0.
    const auto inode = [](const std::string& file) {
        struct stat info {};
        return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    ASSERT_FALSE(files.writeStringAtomically(script, "return 1"));
    const auto first = inode(script);
    ASSERT_FALSE(files.writeStringAtomically(script, "return 1"));
    // The content would be equal either way; only an unchanged inode shows that no new file took
    // the old one's place.
    EXPECT_EQ(inode(script), first);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Holds the same text as the script, so a comparison that followed the link would find the
    // content equal. The link must still give way to a regular file.
    const std::string elsewhere = makeFile("elsewhere", "return 1");
    // Each change starts from a private regular file holding "return 1", because the round before
    // ended by restoring it. The first case keeps the size at 8 bytes, so comparing sizes is not
    // enough to notice it.
    const Case cases[] = {
        {"other text of the same size", [&] { std::ofstream(script, std::ios::trunc) << "return 2"; }},
        {"the text and more", [&] { std::ofstream(script, std::ios::app) << "\n"; }},
        {"less than the text", [&] { std::ofstream(script, std::ios::trunc) << "return"; }},
        {"the text, readable by others", [&] { ::chmod(script.c_str(), 0644); }},
        {"a link to a file holding the text", [&] {
             std::filesystem::remove(script);
             std::filesystem::create_symlink(elsewhere, script);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Taken after the change, since putting a link in place alters the inode by itself. The
        // difference checked below then comes from the write alone.
        const auto before = inode(script);
        ASSERT_FALSE(files.writeStringAtomically(script, "return 1"));
        EXPECT_NE(inode(script), before);
        EXPECT_EQ(readFile(script), "return 1");
        EXPECT_EQ(modeOf(script), 0600u);
        EXPECT_FALSE(std::filesystem::is_symlink(script));
    }
    EXPECT_EQ(readFile(elsewhere), "return 1");
}

TEST_F(Files, TheScriptsFolderIsCreatedPrivateOrFailsWithADescription) {
    LinuxFileSystem files;
    const auto folder = files.applicationScriptsDirectory();
    ASSERT_TRUE(folder.hasValue());
    EXPECT_EQ(*folder, path(".local/share/quorvel/Application Scripts"));
    EXPECT_EQ(modeOf(*folder), 0700u);
    EXPECT_EQ(modeOf(path(".local/share/quorvel")), 0700u);
    EXPECT_EQ(files.urlsForDirectory(StandardDirectory::applicationScripts), std::vector<std::string>{*folder});

    // A file where the data folder should be: no folder can be made there.
    std::filesystem::remove_all(path(".local"));
    makeFile(".local/share", "in the way");
    const auto blocked = files.applicationScriptsDirectory();
    ASSERT_FALSE(blocked.hasValue());
    EXPECT_FALSE(blocked.error().localizedDescription.empty());
    EXPECT_FALSE(blocked.error().description.empty());
}

TEST_F(Files, StandardFoldersComeFromTheUserDirsFile) {
    LinuxFileSystem files;
    EXPECT_EQ(files.homeDirectory(), home());
    // With no user-dirs.dirs written yet, the answers are the English folder names under the home
    // folder.
    EXPECT_EQ(files.urlsForDirectory(StandardDirectory::downloads), std::vector<std::string>{path("Downloads")});
    EXPECT_EQ(files.urlsForDirectory(StandardDirectory::documents), std::vector<std::string>{path("Documents")});

    makeFile(".config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/T\u00E9l\u00E9chargements\"\n"
             "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
    // The same object answered before the file existed, so it must not hold on to its earlier
    // answers. $HOME is replaced by the home folder, while an absolute path such as /srv/papers is
    // taken as it stands.
    EXPECT_EQ(files.urlsForDirectory(StandardDirectory::downloads),
              std::vector<std::string>{path("T\u00E9l\u00E9chargements")});
    EXPECT_EQ(files.urlsForDirectory(StandardDirectory::documents), std::vector<std::string>{"/srv/papers"});

    EXPECT_TRUE(files.fileExists(home()));
    EXPECT_TRUE(files.fileExists(path(".config/user-dirs.dirs")));
    EXPECT_FALSE(files.fileExists(path("missing")));
    EXPECT_FALSE(files.fileExists(""));
}

TEST_F(Files, TheLoginItemEntryAppearsAndGoes) {
    // Holds a space, quotes, a dollar sign and a backslash, to go through both layers of escaping.
    // The one backslash becomes two for Exec and four as a string value, which the literal below
    // spells with eight; a quote gains one backslash, which is then doubled.
    const std::string binary = "/opt/My \"Apps\"/$HOME/back\\slash/quorvel";
    XdgAutostartLoginItem item(binary, "com.quorvel.app");
    const std::string entry = path(".config/autostart/com.quorvel.app.desktop");
    EXPECT_EQ(item.entryPath(), entry);

    ASSERT_FALSE(item.registerApp());
    const std::string text = readFile(entry);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // Quoted for the Exec rules, then escaped once more as a string value.
    EXPECT_NE(text.find("\nExec=\"/opt/My \\\\\"Apps\\\\\"/\\\\$HOME/back\\\\\\\\slash/quorvel\" --desktop\n"),
              std::string::npos);
    EXPECT_EQ(modeOf(entry), 0600u);
    EXPECT_EQ(modeOf(path(".config/autostart")), 0700u);

    ASSERT_FALSE(item.unregisterApp());
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Removing is repeatable: the entry is already gone, and that counts as success.
    EXPECT_FALSE(item.unregisterApp()) << "removing an entry that is not there";

    // The autostart folder's place taken by a file: both fail, with a description.
    std::filesystem::remove_all(path(".config/autostart"));
    makeFile(".config/autostart", "in the way");
    const auto failed = item.registerApp();
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->description.empty());
    EXPECT_FALSE(XdgAutostartLoginItem("/bin/quorvel\nExec=evil", "com.quorvel.app").registerApp() == std::nullopt);
}

TEST_F(Files, TheLogKeepsEachLineVerbatimAfterATimestampInAPrivateFile) {
    const std::string file = path(".local/state/quorvel/quorvel.log");
    {
        // The inner scope destroys the log before the file is read, so the checks do not depend on
        // when lines reach the disk.
        FileLog log(file, false);
        log.log("\U0001F5A5 Desktop alignment result: success=true, result=OK");
        // The percent signs and the final backslash would be altered or misread if the line were
        // used as a format string.
        log.log("Tri\u00E9 par: 50%d %@ \\");
    }
    const std::string text = readFile(file);
    // The whole line has to match: date, time with milliseconds, program name and process number.
    // The only group captures what follows, which is compared with the logged text.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} quorvel\[\d+\] (.*))");
    std::vector<std::string> bodies;
    std::istringstream in(text);
    for (std::string entry; std::getline(in, entry);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(entry, match, line)) << entry;
        bodies.push_back(match[1]);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"\U0001F5A5 Desktop alignment result: success=true, result=OK",
                                                "Tri\u00E9 par: 50%d %@ \\"}));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(path(".local/state/quorvel")), 0700u);
}

TEST_F(Files, TheLocaliserPicksTheLanguageAndLogsABadLineOnce) {
    makeFile("res/en.lproj/Localizable.strings",
             "\"menu.quit\" = \"Quit Quorvel\";\n\"menu.about\" = \"About\";\n\"broken = \"x\";\n");
    makeFile("res/fr.lproj/Localizable.strings", "\"menu.quit\" = \"Quitter Quorvel\";\n");
    for (const char* language : {"en", "fr"}) makeFile(std::string("res/") + language + ".lproj/Linux.strings", "");
    test::RecordingLog log;
    const StringsLocalizer french(path("res"), "fr", log);
    EXPECT_EQ(french("menu.quit"), "Quitter Quorvel");
    EXPECT_EQ(french("menu.about"), "About") << "English stands in for a missing French text";
    // A key found in neither language comes back as itself, so a caller still has something to
    // show.
    EXPECT_EQ(french("menu.unknown"), "menu.unknown");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("en.lproj/Localizable.strings line 3"), std::string::npos);

    // LC_ALL, LC_MESSAGES, LANG, LANGUAGE and the language chosen.
    const std::vector<std::array<const char*, 5>> environments{
        {"fr_FR.UTF-8", nullptr, "en_US.UTF-8", nullptr, "fr"},
        {"", "fr_CA.UTF-8", "en_GB.UTF-8", nullptr, "fr"},
        {nullptr, nullptr, "fr_BE", nullptr, "fr"},
        {"C.UTF-8", "fr_FR.UTF-8", nullptr, nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "en_US.UTF-8", "fr_FR:en", "fr"},
        {nullptr, nullptr, "de_DE.UTF-8", "de:fr", "fr"},
        {nullptr, nullptr, "fr_FR.UTF-8", "en_GB:fr", "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de", "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "", "fr"},
        {"C", nullptr, nullptr, "fr", "en"},
        {nullptr, nullptr, nullptr, "fr", "en"},
    };
    // In the order of the first four columns above, since the loops use one index for both; column
    // 4 is the expected language.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    // Copies the values, because setenv may invalidate what getenv returned. The optional keeps an
    // unset variable apart from an empty one, so that each is put back as it was.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    // The first non-empty value of LC_ALL, LC_MESSAGES and LANG gives the locale. LANGUAGE counts
    // only if it is not empty and the locale is neither C nor unset. Its entries are tried in
    // order: "de:fr" skips de and gives fr, whereas "de" alone gives en even when LANG is French.
    for (const auto& values : environments) {
        for (int i = 0; i < 4; ++i) {
            if (values[i]) ::setenv(names[i], values[i], 1); else ::unsetenv(names[i]);
        }
        // EXPECT lets the loop go on to the restoring below; an ASSERT would return at once and
        // leave the changed environment to later tests in the process.
        EXPECT_EQ(StringsLocalizer::languageFromEnvironment(), values[4])
            << (values[0] ? values[0] : "-") << " " << (values[1] ? values[1] : "-") << " "
            << (values[2] ? values[2] : "-") << " " << (values[3] ? values[3] : "-");
    }
    for (int i = 0; i < 4; ++i) {
        if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1); else ::unsetenv(names[i]);
    }
}

TEST_F(Files, UuidsAreFreshVersionFourTextsAndImagesAreResourceFiles) {
    makeFile("res/MenuBarIcon.png", "\x89PNG");
    LinuxSystemServices system(path("res"));
    // The third group must start with 4, the version, and the fourth with 8, 9, A or B, the
    // variant. Letters must be upper case.
    const std::regex canonical("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string uuid = system.uuidString();
        EXPECT_TRUE(std::regex_match(uuid, canonical)) << uuid;
        seen.insert(uuid);
    }
    // A set drops duplicates, so 100 entries mean that no two texts were equal.
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_TRUE(system.imageExists("MenuBarIcon"));
    EXPECT_FALSE(system.imageExists("Other"));
    // Joined to the resource folder, this name would lead back to the existing PNG. The refusal
    // must therefore come from the name itself and not from a missing file.
    EXPECT_FALSE(system.imageExists("../res/MenuBarIcon"));
}

}  // namespace
}  // namespace quorvel::integration
