// The stand-in's files in unlucky or hostile shapes: a state file that is no
// file or carries ids it cannot go on from, names that are not UTF-8, Finder
// held by someone else, and script files that are folders or FIFOs.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "FinderTestSupport.h"
#include "finder/FinderSession.h"
#include "finder/cli/FinderCommand.h"
#include "linux/LinuxScriptTaskService.h"
#include "linux/LinuxWorkspace.h"

namespace quorvel::finder::test {
namespace {

// Plants state files, locks and scripts in a temporary home, then goes through FinderSession, the
// command line or LinuxScriptTaskService and checks what comes back. writeState() and open() share
// places(), so what the first writes the second reads; a refused state file shows up as an entry
// in messages and as a file listed by setAside(). A session from open() holds the exclusive lock
// while it lives, so it has to be destroyed before the next one is opened.
class HostileFiles : public TempHome {
protected:
    std::unique_ptr<FinderSession> open(double lockWait = FinderSession::kLockWaitSeconds) {
        // The callback captures this, so a session must not outlive the fixture. Messages from
        // successive opens pile up in one list until a test clears it.
        auto session = FinderSession::open(places(), [this](const std::string& m) { messages.push_back(m); }, {},
                                           FinderSession::Access::exclusive, lockWait);
        // The streamed text is evaluated only when the check fails, so error() is not touched on a
        // session that did open.
        EXPECT_TRUE(session) << session.error().localizedDescription;
        return session ? std::move(*session) : nullptr;
    }

    std::string stateFile() const { return places().stateDirectory + "/finder-state.json"; }

    std::vector<std::string> setAside() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(places().stateDirectory)) {
            const std::string name = item.path().filename().string();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; the varying rest of the name is ignored.
            if (name.rfind("finder-state.json.unreadable-", 0) == 0) names.push_back(name);
        }
        return names;
    }

    void writeState(const std::string& json) {
        std::filesystem::create_directories(places().stateDirectory);
        std::ofstream(stateFile(), std::ios::binary) << json;
    }

    // The ids are spliced in as raw JSON text rather than passed as int, so a case can spell
    // 1e300, 1.5 or 2147483648, none of which an int could carry.
    static std::string stateWith(const std::string& nextWindowId, const std::string& windowId) {
        return R"({"version":1,"frontmost":"com.apple.finder","nextWindowId":)" + nextWindowId +
               R"(,"desktopFolder":"/d","desktop":{"view":"icon view","arrangement":null,"positions":[]},)"
               R"("windows":[{"id":)" + windowId +
               R"(,"target":"/a","view":"icon view","arrangement":null,"positions":[]}]})";
    }

    int runCommand(const std::vector<std::string>& args, std::string* err = nullptr) {
        std::ostringstream out;
        std::ostringstream errors;
        // The sleeper does nothing, so a delay that gets past the bounds shows up as a wrong
        // status instead of stalling the test.
        CommandEnvironment environment{places(), [](double) {}};
        const int status = runFinderCommand(args, out, errors, environment);
        if (err) *err = errors.str();
        return status;
    }

    std::vector<std::string> messages;
};

TEST_F(HostileFiles, WindowIdsThatCannotGoOnAreSetAsideAndTheLastIdNeverOverflows) {
    struct Case {
        const char* nextWindowId;
        const char* windowId;
        bool readable;
    };
    // An acceptable pair has whole, positive ids within int and a next id above the window's. So 2
    // with 1 is read, while 3 with 2147483647 is refused because the window is already past the
    // next id, and 2147483648 because it is INT_MAX + 1. The readable INT_MAX case must stay last:
    // the check after the loop reopens the file it leaves behind.
    const Case cases[] = {
        {"2", "1", true},           {"0", "1", false},          {"-4", "1", false},
        {"2147483648", "1", false}, {"3", "2147483647", false}, {"3", "0", false},
        {"1e300", "1", false},      {"2", "1.5", false},        {"2147483647", "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nextWindowId) + " / " + c.windowId);
        std::filesystem::remove_all(places().stateDirectory);
        writeState(stateWith(c.nextWindowId, c.windowId));
        messages.clear();
        auto session = open();
        EXPECT_EQ(session->finder().windows().size(), c.readable ? 1u : 0u);
        EXPECT_EQ(messages.size(), c.readable ? 0u : 1u);
        EXPECT_EQ(setAside().size(), c.readable ? 0u : 1u);
    }
    // The last id: an open that would need a larger one fails and says why.
    auto session = open();
    ASSERT_EQ(session->finder().nextWindowId(), INT_MAX);
    // The folder really exists, so the refusal can come only from the ids. Handing out INT_MAX
    // would leave INT_MAX + 1 as the next one, which does not fit.
    const auto opened = session->finder().openFolder(makeFolder("one more"));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().localizedDescription.find("no window ids left"), std::string::npos);
}

TEST_F(HostileFiles, StateFilesThatAreNoRegularFilesAreSetAsideWithoutHanging) {
    // Each shape defeats a plain read differently: opening a FIFO for reading waits for a writer,
    // /dev/zero has no end, a folder cannot be read as a file, and the self-link fails to resolve.
    // A failed ASSERT leaves only the lambda, not the test.
    const std::function<void(const std::string&)> makers[] = {
        [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
        [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); },
        [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); },  // a loop
    };
    for (const auto& make : makers) {
        std::filesystem::remove_all(places().stateDirectory);
        std::filesystem::create_directories(places().stateDirectory);
        make(stateFile());
        messages.clear();
        auto session = open();
        EXPECT_TRUE(session->finder().windows().empty());
        ASSERT_EQ(messages.size(), 1u);
        // The directory listing goes by entry name and does not follow links, so a moved link
        // counts even if its target is endless or missing.
        EXPECT_EQ(setAside().size(), 1u);
        ASSERT_TRUE(session->finder().openFolder(makeFolder("after")));
        // Saving has to work afterwards too, which needs the state file's name to be free again.
        EXPECT_FALSE(session->commit());
    }
}

TEST_F(HostileFiles, TwoUnreadableFilesInOneSecondAreBothKept) {
    for (const char* content : {"{first", "{second", "{third"}) {
        writeState(content);
        // The returned session is a temporary destroyed at the end of this statement, so its lock
        // is gone before the next round. The rounds normally fall within one second, so a name
        // told apart by the second alone would overwrite an earlier copy.
        open();
    }
    std::vector<std::string> kept;
    for (const std::string& name : setAside()) {
        std::ifstream in(places().stateDirectory + "/" + name);
        kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Directory iteration has no fixed order, so the contents are sorted before comparing.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"{first", "{second", "{third"}));
}

TEST_F(HostileFiles, NamesThatAreNotUtf8ComeBackByteForByte) {
    // 0xE9 would need continuation bytes after it, and 0xFF and 0xFE occur nowhere in UTF-8. A hex
    // escape swallows any hex digits that follow, so take care when changing the letter after one.
    const std::string folder = makeFolder("caf\xE9 \xFF\xFE");
    makeFile("caf\xE9 \xFF\xFE/na\xEFve.txt", "x");
    {
        auto session = open();
        const auto id = session->finder().openFolder(folder);
        ASSERT_TRUE(id);
        // Cleaning up gives the file a stored position, which is what puts its name into the saved
        // state as well as the folder's.
        ASSERT_FALSE(session->finder().cleanUp(*id, ArrangeBy::name));
        session->finder().setFrontmostApplication("com.example.\xC0");
        ASSERT_FALSE(session->commit());
    }
    auto session = open();
    ASSERT_EQ(session->finder().windows().size(), 1u);
    EXPECT_EQ(session->finder().windows()[0].target, folder);
    EXPECT_EQ(namesOf(session->finder().windows()[0].view.positions), std::vector<std::string>{"na\xEFve.txt"});
    EXPECT_EQ(session->finder().frontmostApplication(), "com.example.\xC0");
    EXPECT_TRUE(messages.empty());
    // The command works on the same places(), so the exclusive session has to let go of its lock
    // first.
    session.reset();
    std::string err;
    EXPECT_EQ(runCommand({"show", folder}, &err), 0) << err;
}

TEST_F(HostileFiles, AHeldLockFailsInTimeWithAClearMessageAndTheFrontmostAnswersMeanwhile) {
    {
        auto session = open();
        session->finder().setFrontmostApplication("com.example.editor");
        ASSERT_FALSE(session->commit());
    }
    const std::string lockPath = places().stateDirectory + "/finder.lock";
    // There is no O_CREAT here: the lock file must already exist, left by the session above.
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // flock belongs to the open file description, not the process, so this descriptor shuts out a
    // session opened in the same process. LOCK_EX keeps out shared sessions too, and the wait of 0
    // below makes the refusal immediate.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    const auto busy = FinderSession::open(places(), {}, {}, FinderSession::Access::shared, 0);
    ASSERT_FALSE(busy);
    EXPECT_NE(busy.error().localizedDescription.find("Finder is busy"), std::string::npos);
    EXPECT_NE(busy.error().localizedDescription.find(lockPath), std::string::npos);
    // The main thread's question never waits for the lock.
    EXPECT_EQ(LinuxWorkspace(places()).frontmostApplicationBundleIdentifier(), "com.example.editor");

    ::close(holder);
    // Closing the only descriptor dropped the lock, so even a wait of 0 is now enough.
    EXPECT_TRUE(FinderSession::open(places(), {}, {}, FinderSession::Access::shared, 0));
}

TEST_F(HostileFiles, RunRefusesScriptFilesThatAreNoRegularFiles) {
    const std::string fifo = path("script.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The explicit std::string keeps all elements of the braced list one type, as the range loop
    // needs. A missing file gets the same message as a wrong kind of file.
    for (const std::string& file : {makeFolder("a folder"), fifo, std::string("/dev/zero"), path("missing")}) {
        SCOPED_TRACE(file);
        std::string err;
        EXPECT_EQ(runCommand({"run", file}, &err), 1);
        EXPECT_NE(err.find("can't read the script file " + file), std::string::npos) << err;
    }
}

TEST_F(HostileFiles, TheScriptHostRefusesAFifoInTheScriptsFolderWithoutBlocking) {
    makeFolder("home/.local/share/quorvel/Application Scripts");
    LinuxScriptTaskService::Options options;
    options.scriptsDirectory = scriptsFolder();
    options.places = places();
    LinuxScriptTaskService service(std::move(options));
    const std::string fifo = scriptsFolder() + "/quorvel-task.applescript";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The refusal must come from createTask itself, before anything is executed; opening the FIFO
    // for a plain read would wait for ever, as nobody writes to it.
    const auto task = service.createTask(fifo);
    ASSERT_FALSE(task);
    EXPECT_NE(task.error().localizedDescription.find("is not a regular file"), std::string::npos);
}

// Both hosts run scripts within bounds: a wait beyond them fails at once.
TEST_F(HostileFiles, TheAppsHostAndRunBoundWhatAScriptMayDo) {
    makeFolder("home/.local/share/quorvel/Application Scripts");
    const std::string source = "delay 1e300";
    std::string err;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(path("wait.applescript")) << source;
    EXPECT_EQ(runCommand({"run", path("wait.applescript")}, &err), 1);
    EXPECT_NE(err.find("longer than a script may wait"), std::string::npos) << err;

    LinuxScriptTaskService::Options options;
    options.scriptsDirectory = scriptsFolder();
    options.places = places();
    // As with runCommand, no real sleep can happen, so only the bound can produce the expected
    // error.
    options.sleeper = [](double) {};
    LinuxScriptTaskService service(std::move(options));
    const std::string file = scriptsFolder() + "/quorvel-task.applescript";
    std::ofstream(file) << source;
    auto task = service.createTask(file);
    ASSERT_TRUE(task);
    std::promise<std::optional<PlatformError>> done;
    (*task)->execute([&](std::optional<std::string>, std::optional<PlatformError> error) { done.set_value(error); });
    // get() blocks until the callback has run, wherever the service runs it, so done stays alive
    // long enough. The callback must come exactly once: a second set_value would throw.
    const auto error = done.get_future().get();
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription.find("longer than a script may wait"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::finder::test
