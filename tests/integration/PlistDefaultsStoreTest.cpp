// The defaults store's file on a real disk, read back by the store and by
// Python's plistlib, which knows nothing of our code.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "TempHome.h"
#include "linux/PlistDefaultsStore.h"
#include "support/RecordingLog.h"

namespace quorvel::integration {
namespace {

// Standard error is joined to the output, so a Python traceback appears in the failed comparison.
// The program and the argument stand between single quotes in a shell command and must contain
// none themselves, which is why the scripts below quote with double quotes.
std::string runPython(const std::string& program, const std::string& argument) {
    const std::string command = "/usr/bin/python3 -c '" + program + "' '" + argument + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

class PlistStore : public TempHome {
protected:
    std::shared_ptr<test::RecordingLog> log = std::make_shared<test::RecordingLog>();
    // Asked for on every call, so the path is worked out after SetUp has pointed the environment
    // at the temporary home.
    std::string file() const { return PlistDefaultsStore::defaultPath(); }
    // Each call builds a new store from the file. A test that writes through one store and reads
    // through another sees what reached the disk, not what the first one remembers.
    std::unique_ptr<PlistDefaultsStore> open() { return std::make_unique<PlistDefaultsStore>(file(), log); }
};

// The values include neighbours that an encoding could merge: true and 1, false and 0, 3.0 and a
// whole number. 1 << 40 does not fit in 32 bits, the bytes hold a zero and are not valid UTF-8,
// and the text has quotes, a line break and markup characters.
const DefaultsValue::Dictionary& everyType() {
    static const DefaultsValue::Dictionary values{
        {"flag", DefaultsValue(true)},
        {"off", DefaultsValue(false)},
        {"zero", DefaultsValue(std::int64_t{0})},
        {"one", DefaultsValue(std::int64_t{1})},
        {"negative", DefaultsValue(std::int64_t{-300})},
        {"large", DefaultsValue(std::int64_t{1} << 40)},
        {"real", DefaultsValue(2.5)},
        {"wholeReal", DefaultsValue(3.0)},
        {"text", DefaultsValue("Trié par nom \U0001F5A5 \"quoted\"\n<tag>&")},
        {"empty", DefaultsValue("")},
        {"bytes", DefaultsValue(DefaultsValue::Bytes{0, 1, 0xFE, 0xFF, '\n'})},
        {"list", DefaultsValue(DefaultsValue::Array{DefaultsValue("/a"), DefaultsValue(std::int64_t{7}),
                                                    DefaultsValue(false)})},
        {"map", DefaultsValue(DefaultsValue::Dictionary{{"/Users/x/Projects", DefaultsValue("size")},
                                                        {"nested", DefaultsValue(DefaultsValue::Array{})}})},
    };
    return values;
}

TEST_F(PlistStore, EveryValueTypeSurvivesAReloadAndIsWrittenWithPrivateModes) {
    {
        // The inner scope destroys this store before the file is read back.
        auto store = open();
        for (const auto& [key, value] : everyType()) store->setObject(value, key);
        // A removed key must be gone from the file too; if it came back, the snapshot would have
        // one entry too many.
        store->setObject(DefaultsValue("gone"), "removed");
        store->removeObjectForKey("removed");
    }
    EXPECT_EQ(open()->snapshot(), everyType());
    // Owner only: read and write for the file, and search as well for the folder.
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(modeOf(path(".config/quorvel")), 0700u);
    // Nothing but the store's file is left in its folder (no temporary files).
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path(".config/quorvel"))) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(PlistStore, PythonReadsTheSameValuesWithTheirTypes) {
    {
        auto store = open();
        for (const auto& [key, value] : everyType()) store->setObject(value, key);
    }
    // Each key with the Python type name and value, sorted by key.
    const std::string program =
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],\"rb\"))\n"
        "for k in sorted(d): print(k, type(d[k]).__name__, repr(d[k]))\n";
    // The type names tell apart what would look alike by value: flag must be a bool and not 1,
    // wholeReal a float and not 3. Python's repr writes the line break in text as a backslash and
    // an n, hence the doubled backslash, while the accented letter and the symbol are printable
    // and stay as they are.
    const std::string expected =
        "bytes bytes b'\\x00\\x01\\xfe\\xff\\n'\n"
        "empty str ''\n"
        "flag bool True\n"
        "large int 1099511627776\n"
        "list list ['/a', 7, False]\n"
        "map dict {'/Users/x/Projects': 'size', 'nested': []}\n"
        "negative int -300\n"
        "off bool False\n"
        "one int 1\n"
        "real float 2.5\n"
        "text str 'Trié par nom \U0001F5A5 \"quoted\"\\n<tag>&'\n"
        "wholeReal float 3.0\n"
        "zero int 0\n";
    EXPECT_EQ(runPython(program, file()), expected);
}

TEST_F(PlistStore, AFileWrittenByPythonIsReadWithItsTypes) {
    // Python's open creates a file but not its folders, and no store has run yet to make them.
    makeFolder(".config/quorvel");
    const std::string program =
        "import plistlib,sys\n"
        "plistlib.dump({\"sortType\":\"size\",\"timerInterval\":30.0,\"showNotifications\":False,"
        "\"customHotKeyCode\":40,\"b\":b\"\\x01\\x02\"},open(sys.argv[1],\"wb\"),fmt=plistlib.FMT_BINARY)\n";
    // A successful dump prints nothing, so any output is an error message and there is no file
    // worth reading.
    ASSERT_EQ(runPython(program, file()), "");
    const auto values = open()->snapshot();
    // Python writes 30.0 as a real, 40 as an integer, False as a boolean and a bytes literal as
    // data; each is expected back as that type.
    EXPECT_EQ(values, (DefaultsValue::Dictionary{{"sortType", DefaultsValue("size")},
                                                 {"timerInterval", DefaultsValue(30.0)},
                                                 {"showNotifications", DefaultsValue(false)},
                                                 {"customHotKeyCode", DefaultsValue(std::int64_t{40})},
                                                 {"b", DefaultsValue(DefaultsValue::Bytes{1, 2})}}));
}

TEST_F(PlistStore, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        // Kept as a function and called inside the loop, because all cases write to the same path
        // and would overwrite each other if written up front.
        std::function<void()> write;
    };
    const std::vector<Case> cases{
        {"garbage", [&] { makeFile(".config/quorvel/com.quorvel.app.plist", "not a property list at all"); }},
        {"truncated", [&] {
             // A valid encoding cut after 40 bytes: it starts like a property list but breaks off.
             makeFile(".config/quorvel/com.quorvel.app.plist", PlistDefaultsStore::encode(everyType()).substr(0, 40));
         }},
        {"an array at the top", [&] {
             // Well formed, but the store needs a dictionary at the top to find its keys.
             makeFolder(".config/quorvel");
             // Inside a lambda a failed ASSERT leaves only the lambda; the test itself goes on.
             ASSERT_EQ(runPython("import plistlib,sys\n"
                                 "plistlib.dump([1,2],open(sys.argv[1],\"wb\"),fmt=plistlib.FMT_BINARY)\n",
                                 file()),
                       "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        // Read before the store opens, because opening moves the file away.
        const std::string content = readFile(file());
        auto store = open();
        EXPECT_TRUE(store->snapshot().empty());
        ASSERT_TRUE(store->setAsidePath().has_value());
        EXPECT_EQ(readFile(*store->setAsidePath()), content);
        EXPECT_FALSE(std::filesystem::exists(file()));
        ASSERT_FALSE(log->lines().empty());
        // The log is shared by all cases and keeps growing, so the line for this case is the last
        // one.
        EXPECT_NE(log->lines().back().find(*store->setAsidePath()), std::string::npos);
        // The store works on: the next change writes a good file.
        store->setObject(DefaultsValue("name"), "sortType");
        // The first store is still open here, so the change must be on disk when setObject returns
        // and not only once the store is destroyed.
        EXPECT_EQ(open()->stringForKey("sortType"), "name");
        // Both files go, so that the next case starts with neither a store file nor a leftover
        // copy.
        std::filesystem::remove(*store->setAsidePath());
        std::filesystem::remove(file());
    }
}

}  // namespace
}  // namespace quorvel::integration
