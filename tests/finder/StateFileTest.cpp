// The state file that the app's scripts and a person's commands share.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FinderTestSupport.h"
#include "engine/FinderScripts.h"
#include "finder/FinderSession.h"

namespace quorvel::finder::test {
namespace {

// Checks how a FinderSession keeps its model in a JSON file between uses and how sessions share
// that file through a lock. The usual path is to open a session, change its model through
// finder(), commit, let the session go and open another that must find the same content. A session
// holds the lock for as long as it lives, except during a delay, which is why tests close one in
// its own braces before they open the next. The fixture collects the messages that sessions
// report, so that a normal load can be told from a file that was set aside. Other tests look at
// the file itself: its text, its permissions and its stamp.
class StateFile : public TempHome {
protected:
    std::unique_ptr<FinderSession> open(Sleeper sleeper = {}) {
        auto session = FinderSession::open(places(), [this](const std::string& m) { messages.push_back(m); },
                                           std::move(sleeper));
        // EXPECT, because ASSERT can't be used in a function that returns a value. A failed open
        // is recorded as a failure and gives null.
        EXPECT_TRUE(session) << session.error().localizedDescription;
        return session ? std::move(*session) : nullptr;
    }

    std::string stateFile() const { return places().stateDirectory + "/finder-state.json"; }

    std::vector<std::string> filesInStateDirectory() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(places().stateDirectory)) {
            names.push_back(item.path().filename().string());
        }
        // A directory iterator promises no order, and the tests compare whole lists or pick a file
        // by its index.
        std::sort(names.begin(), names.end());
        return names;
    }

    static unsigned mode(const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        // Keeps the nine permission bits and drops the file type, so folders and files can both be
        // compared with a plain 0700 or 0600.
        return info.st_mode & 0777u;
    }

    // Gathers what every session of a test reports. A test that checks several files clears it
    // before each one.
    std::vector<std::string> messages;
};

TEST_F(StateFile, TheModelComesBackAsItWasLeft) {
    makeFile("a/x.txt", "x");
    makeFile("home/Desktop/d.txt", "x");
    {
        auto session = open();
        FinderModel& model = session->finder();
        const auto a = model.openFolder(path("a"));
        const auto b = model.openFolder(makeFolder("b \"quoted\" \u00e9"));
        ASSERT_TRUE(a && b);
        // These calls, like commit, return an error if there is one, so ASSERT_FALSE means that
        // they worked. openFolder is the other way round: it holds the new window's id on success.
        ASSERT_FALSE(model.setView(*b, ViewKind::column));
        ASSERT_FALSE(model.setArrangement(*a, ArrangeBy::modificationDate));
        ASSERT_FALSE(model.cleanUp(FinderModel::kDesktopWindowId, ArrangeBy::kind));
        model.setFrontmostApplication("com.example.editor");
        ASSERT_FALSE(session->commit());
    }
    auto session = open();
    const FinderModel& model = session->finder();
    ASSERT_EQ(model.windows().size(), 2u);
    // The front window comes first: b was opened after a, so b is at 0 and a at 1.
    EXPECT_EQ(model.windows()[0].target, path("b \"quoted\" \u00e9"));
    EXPECT_EQ(model.windows()[0].view.view, ViewKind::column);
    EXPECT_EQ(model.windows()[1].target, path("a"));
    EXPECT_EQ(model.windows()[1].view.arrangement, ArrangeBy::modificationDate);
    EXPECT_EQ(*model.iconGrid(model.windows()[1].id), (std::vector<IconPosition>{{"x.txt", 50, 50}}));
    EXPECT_EQ(model.desktopView().positions, (std::vector<IconPosition>{{"d.txt", 1390, 50}}));
    EXPECT_EQ(model.frontmostApplication(), "com.example.editor");
    EXPECT_TRUE(messages.empty());

    // Ids are not reused after a reload.
    const auto c = session->finder().openFolder(makeFolder("c"));
    ASSERT_TRUE(c);
    // c is now in front at index 0, which moves the two restored windows to 1 and 2. Its id has to
    // be above both of theirs.
    EXPECT_GT(*c, std::max(model.windows()[1].id, model.windows()[2].id));
}

// An arranged view is laid out whenever it is shown, so its icons are not
// stored: the file stays as small as the list of windows however large the
// folders are, and aligning what is already aligned writes nothing.
TEST_F(StateFile, ArrangedViewsKeepNoIconsAndRealigningWritesNothing) {
    makeFile("f/b.txt", "b");
    makeFile("f/c.txt", "c");
    const std::string align = FinderScripts::frontWindowScript("name");
    {
        auto session = open();
        ASSERT_TRUE(session->finder().openFolder(path("f")));
        ASSERT_FALSE(runScript(align, *session).error);
        ASSERT_FALSE(session->commit());
    }
    std::ifstream in(stateFile());
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored.find("b.txt"), std::string::npos) << stored;

    const FinderStateFile file(places(), {});
    const auto before = file.stamp();
    // The file must exist at this point, since two stamps of a file that isn't there could be
    // equal as well and would prove nothing.
    ASSERT_TRUE(before && before->exists);
    {
        auto session = open();
        ASSERT_FALSE(runScript(align, *session).error);
        ASSERT_FALSE(session->commit());
    }
    EXPECT_EQ(file.stamp(), before);

    // Shown from the folder as it is now; ending the arrangement leaves the
    // icons where it showed them, and a later file takes the first free cell.
    makeFile("f/a.txt", "a");
    auto session = open();
    FinderModel& model = session->finder();
    const int id = model.windows().front().id;
    EXPECT_EQ(namesOf(*model.iconGrid(id)), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    ASSERT_FALSE(model.setArrangement(id, std::nullopt));
    std::filesystem::remove(path("f/a.txt"));
    makeFile("f/0.txt", "0");
    // The arranged view showed a at 50, b at 150 and c at 250. Removing a.txt frees the first cell
    // and 0.txt takes it, while b and c stay where they were. The new icon is at the end of the
    // list although its cell is the first.
    EXPECT_EQ(*model.iconGrid(id), (std::vector<IconPosition>{{"b.txt", 150, 50}, {"c.txt", 250, 50}, {"0.txt", 50, 50}}));

    // Arranging, and cleaning up an arranged view, still fail on a folder that is gone.
    ASSERT_FALSE(model.setArrangement(id, ArrangeBy::kind));
    std::filesystem::remove_all(path("f"));
    // The view has just been arranged by kind, so cleaning it up by kind asks for what is already
    // in place. It must read the folder all the same, or the missing folder would go unnoticed.
    for (const auto& error : {model.setArrangement(id, ArrangeBy::size), model.cleanUp(id, ArrangeBy::kind)}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->localizedDescription.rfind("Can't read the folder " + path("f"), 0), 0u) << error->localizedDescription;
    }
}

// The file is written without building a JSON document, and must read as
// exactly what a JSON library writes for the same content; names of every
// sort come back the same.
TEST_F(StateFile, IsTheCompactJsonOfTheModelAndReadsBackTheSame) {
    // The name with a nul is given its length, 5 (n, u, l, the nul and x), because a string made
    // from the bare literal would stop at the nul.
    const std::string names[] = {"plain", "quote \" and \\ back", "tab\tnew\nline\r\b\f", std::string("nul\0x", 5),
                                 "\x01\x1f\x7f del", "caf\xC3\xA9 \xF0\x9F\x93\x81", "not utf-8 \xE9\xFF", "/ and </"};
    std::vector<FinderWindow> windows;
    int id = 1;
    for (const std::string& name : names) {
        FinderWindow w;
        // The counter moves on here, so the tests below see the next number. The first window has
        // id 1 while the counter is 2, and becomes a list with positions; the second has id 2
        // while the counter is 3, and becomes an icon view arranged by kind.
        w.id = id++;
        w.target = "/" + name;
        w.view.view = id % 2 == 0 ? ViewKind::list : ViewKind::icon;
        // An arranged window gets no positions, because they are not stored and the comparison
        // after reading back would fail. The others carry the smallest and the largest int; the
        // smallest is written as a subtraction because 2147483648 does not fit in an int.
        if (id % 3 == 0) w.view.arrangement = ArrangeBy::kind;
        else w.view.positions = {{name, 50, 150}, {"x", -2147483647 - 1, 2147483647}};
        windows.push_back(std::move(w));
    }
    FolderView desktop;
    desktop.positions = {{"d", 1390, 50}};
    FinderModel model("/home/d\xE9sk");
    // The next id, 42, is far above the highest window id, 8. It must come back as stored and not
    // be worked out again from the windows.
    model.restore("com.example.\"app\"", 42, desktop, windows);

    const std::string json = modelToJson(model);
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    ASSERT_TRUE(parsed.isObject()) << json;
    // The comparison is byte for byte, so escapes, number forms and the order of keys must be
    // those of Qt. QJsonObject keeps its keys sorted, so a key added to the writer has to go in
    // its sorted place.
    EXPECT_EQ(parsed.toJson(QJsonDocument::Compact).toStdString(), json);

    std::string why;
    const auto back = modelFromJson(json, "/home/d\xE9sk", why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->frontmostApplication(), "com.example.\"app\"");
    EXPECT_EQ(back->nextWindowId(), 42);
    ASSERT_EQ(back->windows().size(), windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(back->windows()[i].target, windows[i].target);
        EXPECT_EQ(back->windows()[i].view.view, windows[i].view.view);
        EXPECT_EQ(back->windows()[i].view.arrangement, windows[i].view.arrangement);
        EXPECT_EQ(back->windows()[i].view.positions, windows[i].view.positions);
    }
    EXPECT_EQ(back->desktopView().positions, desktop.positions);
    // Writing the model that was read gives the same text again, which also covers stored fields
    // that are not compared one by one above.
    EXPECT_EQ(modelToJson(*back), json);
}

// Files written when arranged views still kept their icons load, and lose them at the next save.
TEST_F(StateFile, AnOlderFileWithIconsOfArrangedViewsLoads) {
    makeFile("f/a.txt", "a");
    std::filesystem::create_directories(places().stateDirectory);
    std::ofstream(stateFile()) << R"({"version":1,"frontmost":"com.apple.finder","nextWindowId":2,"desktopFolder":")" +
                                      desktop() + R"(","desktop":{"view":"icon view","arrangement":null,"positions":[]},)"
                                      R"("windows":[{"id":1,"target":")" + path("f") +
                                      R"(","view":"icon view","arrangement":"name","positions":[["old.txt",50,50]]}]})";
    {
        auto session = open();
        FinderModel& model = session->finder();
        ASSERT_EQ(model.windows().size(), 1u);
        // The icon comes from the folder as it is now; the stored old.txt is not shown.
        EXPECT_EQ(*model.iconGrid(1), (std::vector<IconPosition>{{"a.txt", 50, 50}}));
        // The commit needs a real change. A model that is as it was loaded is not written, and
        // old.txt would then remain in the file.
        ASSERT_FALSE(model.setView(1, ViewKind::list));
        ASSERT_FALSE(session->commit());
    }
    EXPECT_TRUE(messages.empty());
    std::ifstream in(stateFile());
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored.find("old.txt"), std::string::npos) << stored;
}

TEST_F(StateFile, IsPrivateAndWrittenWithoutLeftovers) {
    auto session = open();
    ASSERT_TRUE(session->finder().openFolder(makeFolder("a")));
    ASSERT_FALSE(session->commit());
    EXPECT_EQ(mode(path("home/.local/state")), 0700u);
    EXPECT_EQ(mode(places().stateDirectory), 0700u);
    EXPECT_EQ(mode(stateFile()), 0600u);
    // The lock file stays beside the state file, and nothing else used while writing is left over.
    EXPECT_EQ(filesInStateDirectory(), (std::vector<std::string>{"finder-state.json", "finder.lock"}));
}

TEST_F(StateFile, AnUnreadableFileIsSetAsideOnceAndFinderStartsEmpty) {
    // The last two texts are valid JSON and wrong only in content: two windows share id 1, and
    // "colour" is no known arrangement. Such a file is refused as a whole instead of being loaded
    // in part.
    const std::string contents[] = {
        "{not json",
        R"({"version": 99})",
        R"({"version":1,"frontmost":"com.apple.finder","nextWindowId":3,"desktopFolder":"/d",)"
        R"("desktop":{"view":"icon view","arrangement":null,"positions":[]},)"
        R"("windows":[{"id":1,"target":"/a","view":"icon view","arrangement":null,"positions":[]},)"
        R"({"id":1,"target":"/b","view":"icon view","arrangement":null,"positions":[]}]})",
        R"({"version":1,"frontmost":"com.apple.finder","nextWindowId":3,"desktopFolder":"/d",)"
        R"("desktop":{"view":"icon view","arrangement":"colour","positions":[]},"windows":[]})",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        // Starts every row with an empty folder, or the file set aside in the previous row would
        // be counted too.
        std::filesystem::remove_all(places().stateDirectory);
        std::filesystem::create_directories(places().stateDirectory);
        std::ofstream(stateFile()) << content;
        messages.clear();
        {
            auto session = open();
            EXPECT_TRUE(session->finder().windows().empty());
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("could not be read"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(stateFile()));
        // The list is sorted and "-" comes before ".", so the file set aside is at index 0, ahead
        // of finder.lock.
        const auto files = filesInStateDirectory();
        ASSERT_EQ(files.size(), 2u);  // the lock and the file set aside
        EXPECT_EQ(files[0].rfind("finder-state.json.unreadable-", 0), 0u);
        std::ifstream aside(places().stateDirectory + "/" + files[0]);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), content);
        // The bad file is out of the way by now, so this second session finds none and adds no
        // message.
        open();
        EXPECT_EQ(messages.size(), 1u);
    }
}

TEST_F(StateFile, IsLockedWhileInUseAndLetGoDuringADelay) {
    const std::string lockPath = places().stateDirectory + "/finder.lock";
    // A flock lock belongs to one opening of the file, so opening it again is refused even within
    // the same process, just as it would be for another one. LOCK_NB gives an answer at once
    // instead of waiting, and closing the descriptor drops a lock that was gained. The file is not
    // created here, so a missing one counts as not lockable.
    const auto othersCanLock = [&] {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return locked;
    };
    std::vector<bool> lockableDuringDelay;
    std::string frontmostSeenMeanwhile;
    auto session = open([&](double) {
        lockableDuringDelay.push_back(othersCanLock());
        // Someone else uses Finder meanwhile: they see what the script did so
        // far, and the script sees what they did.
        auto other = open();
        frontmostSeenMeanwhile = other->finder().frontmostApplication();
        ASSERT_TRUE(other->finder().openFolder(makeFolder("opened meanwhile")));
        // After this commit the other session ends with the callback and gives up its lock, so
        // that the waiting session can take it again.
        ASSERT_FALSE(other->commit());
    });
    // Puts another application in front, so that activate makes a change the other session can
    // notice.
    session->finder().setFrontmostApplication("com.example.editor");
    EXPECT_FALSE(othersCanLock());

    const ScriptOutcome outcome = runScript(
        "tell application \"Finder\"\n    activate\n    delay 1.0\n    return count of Finder windows\nend tell",
        *session);
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // The script opens no window itself. It counts the one opened during its delay, so the model
    // was read again before the script went on.
    EXPECT_EQ(outcome.result, "1");
    EXPECT_EQ(lockableDuringDelay, std::vector<bool>{true});
    // The other session saw the effect of activate, so the script's changes were saved before the
    // lock was let go.
    EXPECT_EQ(frontmostSeenMeanwhile, kFinderBundleId);
    EXPECT_FALSE(othersCanLock());
    session.reset();
    EXPECT_TRUE(othersCanLock());
}

}  // namespace
}  // namespace quorvel::finder::test
