// Preference files that would crash the store, hang it, or lose what they
// hold: each is set aside (or read) and nothing the store accepts is changed
// by saving it again.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>

#include "TempHome.h"
#include "linux/AtomicFile.h"
#include "linux/FileLog.h"
#include "linux/PlistDefaultsStore.h"
#include "support/RecordingLog.h"

namespace quorvel::integration {
namespace {

using namespace std::string_view_literals;

// Each call of open() builds a new store over the same path, much as a restart of the program
// would, so a second one sees only what the first has saved. The log is shared by them all and
// keeps growing during a test. The tests also place files under a literal path, which has to be
// the one file() returns.
class HostilePreferences : public TempHome {
protected:
    std::shared_ptr<test::RecordingLog> log = std::make_shared<test::RecordingLog>();
    std::string file() const { return PlistDefaultsStore::defaultPath(); }
    std::unique_ptr<PlistDefaultsStore> open() { return std::make_unique<PlistDefaultsStore>(file(), log); }

    // Checks the whole outcome of an unreadable file: no values, a name for the file set aside,
    // nothing left at the old path, a line in the log, and a store that can still save.
    void expectSetAsideAndEmpty(PlistDefaultsStore& store) {
        EXPECT_TRUE(store.snapshot().empty());
        ASSERT_TRUE(store.setAsidePath().has_value());
        // symlink_status looks at the path itself, so a link left behind is seen even if it points
        // nowhere or to itself.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file())));
        ASSERT_FALSE(log->lines().empty());
        // Earlier rounds have logged into the same object, so only the last line belongs to this
        // store.
        EXPECT_NE(log->lines().back().find("could not be read"), std::string::npos);
        // Nothing is lost from here on: the next change writes a good file.
        store.setObject(DefaultsValue("name"), "sortType");
        // Read through a second store, which proves that the value reached the disk and not just
        // the first store's memory.
        EXPECT_EQ(open()->stringForKey("sortType"), "name");
    }
};

TEST_F(HostilePreferences, BinaryListsWhoseTextCouldNotBeWrittenBackAreSetAsideWhole) {
    // Made with Python's plistlib; the last two had a byte of their text changed.
    const std::pair<const char*, std::string_view> cases[] = {
        {"UTF-16 text holding U+0000",
         "\x62\x70\x6C\x69\x73\x74\x30\x30\xD1\x01\x02\x58\x73\x6F\x72\x74\x54\x79\x70\x65\x62\x00\xE9\x00\x00\x08"
         "\x0B\x14\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00"
         "\x00\x00\x00\x00\x00\x00\x00\x19"sv},
        {"UTF-16 key holding U+0000",
         "\x62\x70\x6C\x69\x73\x74\x30\x30\xD1\x01\x02\x62\x00\xE9\x00\x00\x10\x01\x08\x0B\x10\x00\x00\x00\x00\x00"
         "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
         "\x12"sv},
        {"ASCII text holding U+0000",
         "\x62\x70\x6C\x69\x73\x74\x30\x30\xD1\x01\x02\x51\x6B\x53\x61\x00\x62\x08\x0B\x0D\x00\x00\x00\x00\x00\x00"
         "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x11"sv},
        {"ASCII text with byte 0x80",
         "\x62\x70\x6C\x69\x73\x74\x30\x30\xD1\x01\x02\x51\x6B\x52\x61\x80\x08\x0B\x0D\x00\x00\x00\x00\x00\x00\x01"
         "\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10"sv},
        {"ASCII key with byte 0xFF",
         "\x62\x70\x6C\x69\x73\x74\x30\x30\xD1\x01\x02\x52\x6B\xFF\x51\x76\x08\x0B\x0E\x00\x00\x00\x00\x00\x00\x01"
         "\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10"sv},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The view carries its length, so the copy keeps the zero bytes at which a plain C string
        // would end.
        makeFile(".config/quorvel/com.quorvel.app.plist", std::string(bytes));
        auto store = open();
        expectSetAsideAndEmpty(*store);
        // Setting aside must keep the original byte for byte, so that its content can still be
        // recovered.
        EXPECT_EQ(readFile(*store->setAsidePath()), bytes);
        // Clears the set-aside file so that the next round starts without it; the good file saved
        // meanwhile is overwritten by makeFile.
        std::filesystem::remove(*store->setAsidePath());
    }
}

TEST_F(HostilePreferences, AnXmlListIsReadAndWrittenBackBinary) {
    makeFile(".config/quorvel/com.quorvel.app.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\"><dict><key>sortType</key><string>Trié</string>"
             "<key>timerInterval</key><real>30.5</real><key>autoAlign</key><true/></dict></plist>\n");
    auto store = open();
    EXPECT_FALSE(store->setAsidePath());
    EXPECT_EQ(store->snapshot(), (DefaultsValue::Dictionary{{"sortType", DefaultsValue("Trié")},
                                                            {"timerInterval", DefaultsValue(30.5)},
                                                            {"autoAlign", DefaultsValue(true)}}));
    // Changing one key saves the whole dictionary. The file therefore turns from XML to binary,
    // and the two untouched keys must come through as well, which makes 3 in the last check.
    store->setObject(DefaultsValue(false), "autoAlign");
    EXPECT_EQ(readFile(file()).rfind("bplist00", 0), 0u);
    EXPECT_EQ(open()->snapshot().size(), 3u);
}

TEST_F(HostilePreferences, TextThatIsNotUtf8IsStoredSoThatTheFileStaysReadable) {
    // The byte E9 with nothing after it is not valid UTF-8. It is replaced by U+FFFD when stored,
    // because a file holding it raw could be refused at the next start. The temporary store is
    // gone after this statement, so the next one reads from the file.
    open()->setObject(DefaultsValue(std::string("/Users/c/caf\xE9")), "favorite1");
    auto store = open();
    EXPECT_FALSE(store->setAsidePath());
    EXPECT_EQ(store->stringForKey("favorite1"), "/Users/c/caf\uFFFD");
}

TEST_F(HostilePreferences, PathsThatAreNoRegularFilesAreSetAsideWithoutHanging) {
    // Reading /dev/zero never ends, and opening a FIFO to read normally blocks until a writer
    // comes, so neither may be treated as an ordinary file. A folder has no bytes to read, and a
    // link to itself cannot be resolved.
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }},
        {"a link to itself", [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Made again in each round, because the round before removed it with everything in it.
        // Removal deletes a link itself and does not touch its target.
        makeFolder(".config/quorvel");
        make(file());
        auto store = open();
        expectSetAsideAndEmpty(*store);
        std::filesystem::remove_all(path(".config/quorvel"));
    }
}

TEST_F(HostilePreferences, StaleTemporariesOfInterruptedSavesAreRemovedAtStart) {
    const std::string folder = makeFolder(".config/quorvel");
    // Sets the access and modification times back. Without AT_SYMLINK_NOFOLLOW the call on the
    // link would go to /etc/hostname.
    const auto age = [](const std::string& p, int seconds) {
        const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    // Hides the fixture's file() within this test; here the name stands for making a partial
    // regular file.
    const auto file = [](const std::string& p) { std::ofstream(p) << "partial"; };
    struct Case {
        const char* name;
        bool removed;
        std::function<void(const std::string&)> make;
    };
    // Only the first entry meets every condition: the preferences file's name after a dot, a
    // suffix of six characters, a regular file, and old enough. The others miss one each: too
    // recent, a link, a folder, seven characters in "toolong", another file's name.
    const Case cases[] = {
        {".com.quorvel.app.plist.a1B2c3", true, file},
        {".com.quorvel.app.plist.Zz9Yy8", false, file},  // a save in progress
        {".com.quorvel.app.plist.link00", false, [](const std::string& p) { ::symlink("/etc/hostname", p.c_str()); }},
        {".com.quorvel.app.plist.dir000", false, [](const std::string& p) { ::mkdir(p.c_str(), 0700); }},
        {".com.quorvel.app.plist.toolong", false, file},
        {".other.plist.a1B2c3", false, file},
    };
    for (const Case& c : cases) {
        const std::string p = folder + "/" + c.name;
        c.make(p);
        // All but the save in progress are made two minutes old, so the link, the folder and the
        // misnamed files are not spared merely for being new.
        if (std::string(c.name) != ".com.quorvel.app.plist.Zz9Yy8") age(p, 120);
    }
    // Opening the store is enough to clean up; no value is read or changed.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks at the entry itself, so the link counts as present whether or not its target
        // exists.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder + "/" + c.name)), !c.removed);
    }
}

class LogLines : public TempHome {};

TEST_F(LogLines, ControlCharactersAreEscapedAndOtherTextIsKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"Aligned /a/b", "Aligned /a/b"},
        {"Aligned /x\n2026-01-01 quorvel[1] forged", "Aligned /x\\n2026-01-01 quorvel[1] forged"},
        {"\x1B]0;title\x07\x1B[2J", "\\x1B]0;title\\x07\\x1B[2J"},
        {"tab\tcr\r del\x7F nul" + std::string(1, '\0'), "tab\\tcr\\r del\\x7F nul\\x00"},
        {"C1 \xC2\x9B" "31m and \xC2\x85", "C1 \\u009B31m and \\u0085"},
        {"Trié \U0001F5A5 caf\xE9 \xC2\xA0", "Trié \U0001F5A5 caf\xE9 \xC2\xA0"},
    };
    for (const auto& [line, written] : cases) EXPECT_EQ(FileLog::escapeControlCharacters(line), written);

    // In the file, a forged line stays inside the one line it came with.
    const std::string logFile = path("quorvel.log");
    {
        FileLog log(logFile, false);
        log.log("\U0001F195 New folder opened: /x\n2026-01-01 00:00:00.000 quorvel[1] \u2705 forged/");
    }
    const std::string content = readFile(logFile);
    // The only line feed is the one ending the entry; the one inside the message was written as a
    // backslash and an n.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);
    EXPECT_NE(content.find("/x\\n2026-01-01"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::integration
