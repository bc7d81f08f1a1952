// Opening a folder (Align Documents, Downloads, a favourite) on Thunar, Caja
// and Nemo: the window already showing it comes to the front and is aligned;
// otherwise a new one opens, is waited for, and comes to the front too.
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/caja/CajaFinder.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/xfce/XfceFinder.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::desktops::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr unsigned kFileManagerPid = 7100;
constexpr unsigned kOtherPid = 7200;
constexpr std::uint32_t kTerminal = 0x400001;

// It reports itself running and lets stop and start succeed without doing anything, so the Nemo
// finder can be made without a real desktop process.
class StillNemoDesktop final : public nemo::NemoDesktop {
public:
    bool running() override { return true; }
    std::optional<PlatformError> stop() override { return std::nullopt; }
    std::optional<PlatformError> start() override { return std::nullopt; }
};

// One file manager: its bus name, how its windows look, and how its Finder is made.
struct FileManager {
    std::string name;
    std::string busName;
    std::string wmClass;
    std::string titleSuffix;  // after the folder's name
    // The text must match what the session records after "press " and the window title, such as
    // "button Reload" or "menu View/Reload".
    std::string reload;       // the control that shows a new order
    std::function<std::unique_ptr<FileManagerFinder>(SessionServices, FakeXfceBus&, const std::string& home)> make;
};

std::string PrintToString(const FileManager& manager) { return manager.name; }

class OpenFolderTest : public finder::test::TempHome, public ::testing::WithParamInterface<FileManager> {
protected:
    void SetUp() override {
        TempHome::SetUp();
        const FileManager& manager = GetParam();
        // The bus name's owner has the same process id that addWindow gives its windows. Windows
        // with kOtherPid therefore belong to some other program, whatever their titles say.
        session.owners = {{manager.busName, kFileManagerPid}};
        // A terminal starts in front and active, so a folder window that ends up active must have
        // been raised by the finder.
        session.stack.push_back({{kTerminal, "XTerm", "bash", "xterm", kOtherPid}, false, std::nullopt, {}});
        session.active = kTerminal;
        xfceBus.owners = {xfce::kThunarBusName, xfce::kXfdesktopBusName};
        // The file manager's answer to being asked for a window: one more of its, once it has drawn it.
        const auto open = [this](const std::string& folder) {
            // The request is only noted here. The window appears later, from inside wait, so the
            // finder has to keep looking for it.
            opened.push_back(folder);
            pendingWindow = folder;
        };
        // A request for a folder can arrive over the Xfce bus or through the session. Both lead to
        // the same handler, so the tests read one list for the three file managers.
        xfceBus.onDisplayFolder = open;
        session.onOpen = open;
        // Nothing sleeps here: the seconds are only added up, so a ten second timeout passes at
        // once and can still be measured.
        const Wait wait = [this](double seconds) {
            waited += seconds;
            // The countdown moves only while a window is pending, because the left side is tested
            // first. From 3 it goes to 2, 1 and 0, so the window is drawn during the third wait
            // after the request.
            if (pendingWindow && --drawAfterWaits <= 0) {
                // Some window managers put a new window behind the active one.
                addWindow(*pendingWindow, false);
                pendingWindow.reset();
            }
        };
        finder = manager.make({session, session, metadata, session,
                               [this](const std::string& line) { notices.push_back(line); }, wait},
                              xfceBus, path("home"));
    }

    std::uint32_t addWindow(const std::string& folder, bool onTop = true) {
        const FileManager& manager = GetParam();
        // The title is the last path component plus the suffix, so "home/Documents" becomes
        // "Documents - Thunar" for Thunar and plain "Documents" for Caja and Nemo. Two folders
        // with the same last component get the same title.
        return session.add(kFileManagerPid, manager.wmClass,
                           folder.substr(folder.find_last_of('/') + 1) + manager.titleSuffix, folder,
                           {manager.reload}, onTop);
    }
    std::string title(const std::string& folder) const {
        return folder.substr(folder.find_last_of('/') + 1) + GetParam().titleSuffix;
    }

    // What the user sees happen to windows: raised, or a control pressed
    // (Thunar's wait for its title between the two is left out).
    std::vector<std::string> raisesAndPresses() const {
        std::vector<std::string> seen;
        for (const std::string& e : session.events) {
            // The match is on the start of the event, which drops other kinds of event but keeps
            // the order of those that remain.
            if (e.rfind("front ", 0) == 0 || e.rfind("press ", 0) == 0) seen.push_back(e);
        }
        return seen;
    }

    // The folder is aligned by running the real script text against the finder, so the tests cover
    // the script's own steps as well as the finder's.
    finder::ScriptOutcome alignDocuments(const std::string& folder) {
        DictionaryHost host(*finder);
        return finder::runScript(FinderScripts::openFolderScript(folder, "size"), host);
    }

    FakeSession session;
    FakeFolderMetadata metadata;
    FakeXfceBus xfceBus;
    std::vector<std::string> notices;
    std::vector<std::string> opened;
    std::optional<std::string> pendingWindow;
    // A test that wants the window to stay away raises this before it runs the script.
    int drawAfterWaits = 3;
    double waited = 0;
    // Declared last, so it is destroyed first, while the fakes handed to its maker still exist.
    std::unique_ptr<FileManagerFinder> finder;
};

TEST_P(OpenFolderTest, TheWindowAlreadyShowingTheFolderComesToTheFrontAndIsAlignedInPlaceOfANewOne) {
    const std::string documents = makeFolder("home/Documents");
    const std::string workDocuments = makeFolder("home/Work/Documents");
    const std::uint32_t shown = addWindow(documents);
    addWindow(workDocuments);  // the same name elsewhere, in front of it
    // This window has the right title, folder and reload control, and only its process and class
    // are wrong. A finder that matched by title alone could pick it.
    session.add(kOtherPid, "Firefox", title(documents), documents, {GetParam().reload});  // not the file manager's

    const auto outcome = alignDocuments(documents);

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, "OK");
    EXPECT_THAT(opened, IsEmpty());
    EXPECT_EQ(session.active, shown);
    EXPECT_EQ(session.stack.front().x11.id, shown);
    // The order matters: the window is raised first, then its reload control is pressed, and
    // neither namesake is touched.
    EXPECT_THAT(raisesAndPresses(),
                ElementsAre("front " + title(documents), "press " + title(documents) + " " + GetParam().reload));
    // A window that is already there must be found without a single wait.
    EXPECT_EQ(waited, 0);
}

TEST_P(OpenFolderTest, AFolderNoWindowShowsOpensInANewWindowThatIsAwaitedAndBroughtToTheFront) {
    const std::string documents = makeFolder("home/Documents");
    addWindow(makeFolder("home/Other"));

    // The trailing slash must be gone by the time the file manager is asked, as the list of opened
    // folders shows.
    const auto outcome = alignDocuments(documents + "/");

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_THAT(opened, ElementsAre(documents));
    ASSERT_EQ(session.stack.front().x11.title, title(documents));
    // The new window was drawn behind the others, so it can be in front and active only because
    // the finder raised it.
    EXPECT_EQ(session.active, session.stack.front().x11.id);
    EXPECT_THAT(session.events, Contains("press " + title(documents) + " " + GetParam().reload));
    EXPECT_GT(waited, 0);
    EXPECT_THAT(notices, IsEmpty());
}

TEST_P(OpenFolderTest, ANewWindowThatNeverShowsTheFolderFailsInsteadOfAligningAnother) {
    const std::string documents = makeFolder("home/Documents");
    addWindow(makeFolder("home/Other"));
    // With this many waits to go, the window is still undrawn when the ten seconds are used up.
    drawAfterWaits = 1000;

    const auto outcome = alignDocuments(documents);

    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message,
                HasSubstr(GetParam().name + " was asked to open " + documents +
                          ", but no window of its showed it within 10 seconds"));
    // The total is a sum of floating point steps, so it is compared with a small tolerance.
    EXPECT_NEAR(waited, 10, 0.01);
    // The window showing the other folder was neither raised nor reloaded, so a timeout does not
    // fall back to whatever window is there.
    EXPECT_THAT(session.events, IsEmpty());
}

TEST_P(OpenFolderTest, AWindowManagerThatKeepsTheWindowBehindIsSaidAndTheFolderStillAligned) {
    const std::string documents = makeFolder("home/Documents");
    addWindow(documents);
    // Raising now fails while everything else works, which separates the failure to raise from the
    // alignment itself.
    session.refusesToRaise = true;

    const auto outcome = alignDocuments(documents);

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(session.active, kTerminal);
    // The failed raise is reported as a notice and not as the script's error, so the outcome above
    // stays a success.
    EXPECT_THAT(notices, ElementsAre("Could not bring the " + GetParam().name + " window \u201c" + title(documents) +
                                     "\u201d to the front: The window manager did not bring the window to the front."));
    EXPECT_THAT(raisesAndPresses(), ElementsAre("press " + title(documents) + " " + GetParam().reload));
}

// The four tests run once for each of the three file managers, twelve runs in all. The manager's
// name becomes part of the test name, so it may hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    FileManagers, OpenFolderTest,
    ::testing::Values(
        FileManager{"Thunar", xfce::kThunarBusName, "Thunar", " - Thunar", "button Reload",
                    [](SessionServices services, FakeXfceBus& bus, const std::string& home) {
                        return std::unique_ptr<FileManagerFinder>(
                            std::make_unique<xfce::XfceFinder>(services, bus, home + "/Desktop", home + "/.config"));
                    }},
        FileManager{"Caja", caja::kCajaBusName, caja::kCajaClass, "", "button Reload",
                    [](SessionServices services, FakeXfceBus&, const std::string& home) {
                        return std::unique_ptr<FileManagerFinder>(std::make_unique<caja::CajaFinder>(
                            services, home + "/Desktop", home + "/.config/caja/desktop-metadata"));
                    }},
        FileManager{"Nemo", nemo::kNemoBusName, nemo::kNemoClass, "", "menu View/Reload",
                    [](SessionServices services, FakeXfceBus&, const std::string& home) {
                        // The desktop is static because the finder made from it lives on after
                        // this lambda returns. It holds no state, so sharing it between tests
                        // carries nothing over.
                        static StillNemoDesktop desktop;
                        return std::unique_ptr<FileManagerFinder>(std::make_unique<nemo::NemoFinder>(
                            services, desktop, home + "/Desktop", home + "/.config"));
                    }}),
    [](const ::testing::TestParamInfo<FileManager>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::desktops::test
