// The Xfce backend's logic over fakes of the display, the accessibility bus,
// the folder metadata and the bus, driven by the scripts the app generates.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/xfce/ThunarTerms.h"
#include "desktops/xfce/XfceFinder.h"
#include "desktops/xfce/XfdesktopIconFile.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::xfce::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeFolderMetadata;
using desktops::test::FakeSession;
using desktops::test::FakeWindow;
using desktops::test::FakeXfceBus;

// Drives one XfceFinder with scripts and checks what they leave behind: values in the folder
// metadata, the positions file on disk, settings and calls on the bus, and button presses in
// windows. The fixture starts with both Xfce services present and a terminal holding the focus; a
// test then adds windows and changes the fakes between runs to make a step fail. The finder lives
// through the whole test, so a second run can show what it remembers from the first. Recorded
// events and calls are cleared where a check covers one run alone.
constexpr unsigned kThunarPid = 4100;
constexpr unsigned kOtherPid = 4200;
constexpr std::uint32_t kTerminal = 0x400001;

class XfceFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // Two separate views of the bus: bus.owners decides whether a service can be asked for
        // something, session.owners gives the process id that Thunar's windows must carry. A test
        // that takes Thunar away clears the one whose effect it checks.
        bus.owners = {kThunarBusName, kXfdesktopBusName};
        session.owners = {{kThunarBusName, kThunarPid}};
        session.stack.push_back({{kTerminal, "XTerm", "bash", "xterm", kOtherPid}, false, std::nullopt, {}});
        // The terminal holds the focus from the start, so a script that activates a Thunar window
        // shows up as a changed session.active.
        session.active = kTerminal;
        // The one session fake fills three of the service slots, so windows, focus and events stay
        // consistent between them. Later changes to the fakes reach the finder without building it
        // again.
        finder = std::make_unique<XfceFinder>(
            desktops::SessionServices{session, session, metadata, session,
                                      [this](const std::string& line) { notices.push_back(line); }},
            bus, desktop(), path("config"));
    }

    // A Thunar window on the folder, with its Reload button, behind the others.
    std::uint32_t addThunar(const std::string& folder) {
        // The title holds the last path component alone: ".../home/Downloads" gives "Downloads -
        // Thunar". The folder must come without a trailing slash, or the name would be empty.
        const std::string name = folder.substr(folder.find_last_of('/') + 1);
        // New windows go to the back of the stack, so the first one added is the frontmost Thunar
        // window.
        return session.add(kThunarPid, "Thunar", name + " - Thunar", folder, {"button Reload"}, false);
    }

    // The host is new for each script while the finder stays, so whatever carries over from one
    // run to the next, such as a reload still owed, is not held by the host.
    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    // xfdesktop's positions file for a 1008x752 grid area, holding its own icons.
    std::string writeIconFile(const std::string& extra = "") {
        // Call this at most once in a test: symlink does not replace an existing link, and the
        // expectation below would fail. The area's height, 752, is taken from the file's name.
        const std::string folder = path("config/xfce4/desktop");
        makeFolder("config/xfce4/desktop");
        const std::string file = folder + "/icons.screen0-1008x752.rc";
        // The groups are out of grid order on purpose: Trash is written first but sits in row 2. A
        // result in the order /, home, Trash therefore comes from the positions and not from the
        // order in the file.
        std::ofstream(file) << "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n"
                            << "[Trash]\nrow=2\ncol=0\n\n[/]\nrow=0\ncol=0\n\n[" << path("home") << "]\nrow=1\ncol=0\n"
                            << extra;
        EXPECT_EQ(::symlink(file.c_str(), (folder + "/icons.screen.latest.rc").c_str()), 0);
        return file;
    }

    // A file that can't be opened reads as an empty string, without a failure of its own.
    static std::string read(const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    FakeSession session;
    FakeFolderMetadata metadata;
    FakeXfceBus bus;
    std::vector<std::string> notices;
    // Declared after the fakes and the notices, so it is destroyed before the objects it was built
    // over.
    std::unique_ptr<XfceFinder> finder;
};

TEST_F(XfceFinderTest, AligningTheFrontWindowSortsItsFolderAndPressesItsReloadWithoutTakingTheFocus) {
    const std::string folder = makeFolder("home/Downloads");
    addThunar(folder);
    std::swap(session.stack[0], session.stack[1]);  // Thunar on top, the terminal active below it

    std::vector<std::string> announcedBeforeTheWait;
    // Copies the announcements at the moment the wait begins. Checking metadata.announced after
    // the run could not tell whether the folder was announced before the wait or after it.
    session.onAwait = [&] { announcedBeforeTheWait = metadata.announced; };

    const auto outcome = run(FinderScripts::frontWindowScript("size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, "OK");
    EXPECT_EQ(metadata.at(folder, kViewTypeKey), "ThunarIconView");
    EXPECT_EQ(metadata.at(folder, kSortColumnKey), "THUNAR_COLUMN_SIZE");
    EXPECT_EQ(metadata.at(folder, kSortOrderKey), "GTK_SORT_DESCENDING");
    // The folder's change time moves first: without it Thunar's reload keeps the old order. The press waits
    // until Thunar has read the folder anew, which it shows by setting the window's title again.
    EXPECT_THAT(metadata.announced, ElementsAre(folder));
    EXPECT_THAT(announcedBeforeTheWait, ElementsAre(folder));
    // The watch begins before the wait, so a title set again in between is not missed, and the
    // press comes last.
    EXPECT_THAT(session.events, ElementsAre("watch title Downloads - Thunar", "await title Downloads - Thunar",
                                            "press Downloads - Thunar button Reload"));
    EXPECT_EQ(session.active, kTerminal);

    // The next timer tick: the window already shows that order, so it is not reloaded.
    session.events.clear();
    metadata.announced.clear();
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_TRUE(session.events.empty());
    EXPECT_TRUE(metadata.announced.empty());

    // A stopped Thunar: said so, and nothing written or pressed.
    session.silent = kThunarBusName;
    // Thunar still owns its name here but does not answer. The run asks for "name" so that a write
    // would replace the stored size column and be noticed below.
    const auto stopped = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(stopped.error);
    EXPECT_THAT(stopped.error->message, HasSubstr("Thunar does not answer"));
    EXPECT_EQ(metadata.at(folder, kSortColumnKey), "THUNAR_COLUMN_SIZE");
    EXPECT_TRUE(session.events.empty());
}

TEST_F(XfceFinderTest, EachCriterionBecomesThunarsColumnAndOrder) {
    // The script's word for a criterion, and the two values that must be stored in the folder's
    // metadata for it.
    struct Case {
        const char* term;
        const char* column;
        const char* order;
    };
    // Dates and size run downwards, newest or largest first; name and kind run upwards. The
    // columns all differ, so each case has to change what the one before it stored.
    const Case cases[] = {
        {"name", "THUNAR_COLUMN_NAME", "GTK_SORT_ASCENDING"},
        {"kind", "THUNAR_COLUMN_TYPE", "GTK_SORT_ASCENDING"},
        {"modification date", "THUNAR_COLUMN_DATE_MODIFIED", "GTK_SORT_DESCENDING"},
        {"creation date", "THUNAR_COLUMN_DATE_CREATED", "GTK_SORT_DESCENDING"},
        {"size", "THUNAR_COLUMN_SIZE", "GTK_SORT_DESCENDING"},
    };
    const std::string folder = makeFolder("home/Work");
    addThunar(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const auto outcome = run(FinderScripts::frontWindowScript(c.term));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_EQ(metadata.at(folder, kSortColumnKey), c.column);
        EXPECT_EQ(metadata.at(folder, kSortOrderKey), c.order);
        // Read back as Finder's arrangement.
        const auto arrangement = finder->arrangementOf(static_cast<int>(session.stack.back().x11.id));
        // Two layers must hold a value before the double dereference below: the answer itself and
        // the arrangement inside it.
        ASSERT_TRUE(arrangement);
        ASSERT_TRUE(*arrangement);
        EXPECT_EQ(finder::termOf(**arrangement), c.term);
    }
}

TEST_F(XfceFinderTest, OnlyFramesOfThunarsOwnProcessAreWindowsInStackingOrder) {
    const std::string a = makeFolder("home/a");
    const std::string b = makeFolder("home/b");
    addThunar(a);
    // Another program's window that calls itself Thunar and shows /etc.
    session.add(kOtherPid, "Thunar", "/etc - Thunar", "/etc", {"button Reload"}, false);
    // Thunar's own dialog: not a frame.
    const std::uint32_t dialog = session.add(kThunarPid, "Thunar", "a - Properties", a, {}, false);
    // The dialog has Thunar's process id, its class and folder a, so this flag is what sets it
    // apart. Counted as a window, it would list a twice.
    session.find(dialog)->accessible = false;
    addThunar(b);

    // Paths come front to back, each with a slash at its end and "|||" between them.
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, a + "/|||" + b + "/");
    writeIconFile();
    const auto outcome = run(FinderScripts::everythingScript("name"));
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // The window on /etc matches Thunar in class and title but belongs to another process, so its
    // folder must get no sort column.
    EXPECT_EQ(metadata.at("/etc", kSortColumnKey), "");
    EXPECT_THAT(metadata.announced, ElementsAre(a, b));

    // Without Thunar on the bus there are no Thunar windows at all.
    session.owners.clear();
    // The bus fake still lists Thunar here; what is gone is the process id that windows are
    // matched against. Nothing can match after this, so it comes last.
    EXPECT_EQ(run("tell application \"Finder\" to return count of Finder windows").result, "0");
}

TEST_F(XfceFinderTest, TwoFoldersWithTheSameNameAreEachTheirOwnWindowsFolder) {
    const std::string documents = makeFolder("home/Documents");
    const std::string work = makeFolder("home/Work/Documents");
    // Added first, so it is in front of the other. Both windows have the title "Documents -
    // Thunar", which leaves the folder each one shows as the way to tell them apart.
    addThunar(work);
    addThunar(documents);

    ASSERT_EQ(run(FinderScripts::windowPathsScript()).result, work + "/|||" + documents + "/");
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_EQ(metadata.at(work, kSortColumnKey), "THUNAR_COLUMN_SIZE");
    EXPECT_EQ(metadata.at(documents, kSortColumnKey), "");
}

TEST_F(XfceFinderTest, AWindowWhoseFolderCannotBeReadIsSkippedAndSaidWhy) {
    const std::string one = makeFolder("home/one");
    addThunar(one);
    // This window gives no folder at all, while the next one gives a path that was never created.
    // The two are skipped for different reasons and get different notices.
    session.add(kThunarPid, "Thunar", "two - Thunar", std::nullopt, {"button Reload"}, false);
    session.add(kThunarPid, "Thunar", "gone - Thunar", path("home/gone"), {"button Reload"}, false);
    writeIconFile();

    const auto outcome = run(FinderScripts::everythingScript("name"));

    // A skipped window is reported as a notice and does not turn the script into an error.
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(metadata.at(one, kSortColumnKey), "THUNAR_COLUMN_NAME");
    EXPECT_THAT(session.events, ElementsAre("watch title one - Thunar", "await title one - Thunar",
                                            "press one - Thunar button Reload"));
    // The notices follow the stacking order, and the exact match also shows that the window on
    // "one" caused none.
    EXPECT_THAT(notices, ElementsAre("Skipped the Thunar window \u201ctwo - Thunar\u201d: its location bar shows no "
                                     "full path",
                                     "Skipped the Thunar window \u201cgone - Thunar\u201d: the folder it shows, " +
                                         path("home/gone") + ", wasn't found"));
    EXPECT_EQ(metadata.values.size(), 3u);  // the one folder's view, column and order
}

TEST_F(XfceFinderTest, AWindowThatDidNotShowTheNewOrderIsNeverASuccess) {
    const std::string folder = makeFolder("home/Downloads");
    const std::uint32_t thunar = addThunar(folder);

    // No Reload button to press.
    session.find(thunar)->controls.clear();
    auto outcome = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("has no \u201cReload\u201d button"));

    // The reload took the window somewhere else.
    session.find(thunar)->controls = {"button Reload"};
    // Moves the window during the press. The press happens although "name" is already stored,
    // because the reload from the failed run is still owed.
    session.onPress = [&](FakeWindow& w, const session::Control&) { w.folder = path("home"); };
    outcome = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("showed " + path("home") + " after reloading"));

    // The order did not stay in the folder's settings: nothing is pressed.
    session.find(thunar)->folder = folder;
    session.onPress = nullptr;
    session.events.clear();
    // Writes to the sort column are dropped from here on. The run asks for "size" because "name"
    // is already stored: reading the column back finds the old value, where a lost write of "name"
    // would look like success.
    metadata.ignoredKeys = {kSortColumnKey};
    outcome = run(FinderScripts::frontWindowScript("size"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("did not stay in its settings"));
    EXPECT_TRUE(session.events.empty());
}

// A tick after a failed reload finds the order already in the folder's
// settings; the window still owes it, so it is reloaded then, and only then.
TEST_F(XfceFinderTest, AReloadThatFailedIsMadeAtTheNextCleanUp) {
    const std::string folder = makeFolder("home/Downloads");
    const std::uint32_t thunar = addThunar(folder);
    session.find(thunar)->controls.clear();
    // The error leaves the size order in the settings but not in the window, which is the state
    // the next run starts from.
    ASSERT_TRUE(run(FinderScripts::frontWindowScript("size")).error);

    session.find(thunar)->controls = {"button Reload"};
    session.events.clear();
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    // The press is what matters here; the watch and wait around it are checked elsewhere.
    EXPECT_THAT(session.events, Contains("press Downloads - Thunar button Reload"));

    // The successful press has settled what was owed, so the same script now finds nothing to do.
    session.events.clear();
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_TRUE(session.events.empty());
}

TEST_F(XfceFinderTest, FailuresOfTheServicesBecomeScriptErrors) {
    const std::string folder = makeFolder("home/Downloads");
    addThunar(folder);

    metadata.serviceMissing = true;
    auto outcome = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("metadata service missing"));
    // Put right before the next failure is set, so the second error can come from the display
    // alone.
    metadata.serviceMissing = false;

    session.failure = "Can't reach the X display";
    outcome = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("Can't reach the X display"));
}

TEST_F(XfceFinderTest, OpeningAFolderAsksThunarAndActivateTakesNoFocus) {
    const std::string folder = makeFolder("home/Downloads");
    // Opens a window when the bus is asked to show a folder, as Thunar would.
    bus.onDisplayFolder = [&](const std::string& shown) { addThunar(shown); };
    const auto outcome = run("tell application \"Finder\"\nactivate\nopen (POSIX file \"" + folder +
                             "/\" as alias)\nend tell");
    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    // The script's path ends in a slash and the call's does not. The exact match also shows that
    // activate made no call on the bus.
    EXPECT_THAT(bus.calls, ElementsAre("DisplayFolder " + folder));

    // Set again so that the check covers activate alone, whatever opening the folder did to the
    // focus.
    session.active = kTerminal;
    ASSERT_FALSE(run("tell application \"Finder\" to activate").error);
    EXPECT_EQ(session.active, kTerminal);

    bus.owners.clear();
    // A folder that no window shows yet, so the refusal does not depend on the window already open
    // on Downloads.
    const std::string elsewhere = makeFolder("home/Elsewhere");
    const auto refused = run("tell application \"Finder\" to open (POSIX file \"" + elsewhere + "\" as alias)");
    ASSERT_TRUE(refused.error);
    EXPECT_THAT(refused.error->message, HasSubstr("Thunar is not running"));
}

TEST_F(XfceFinderTest, TheDesktopIsWrittenInOrderAfterXfdesktopsOwnIconsAndRedrawn) {
    // The files hold 1, 5000 and 300 bytes, so largest first is large, medium, small. The folder
    // follows the files.
    makeFile("home/Desktop/small.txt", "1");
    makeFile("home/Desktop/large.txt", std::string(5000, 'x'));
    makeFile("home/Desktop/medium.txt", std::string(300, 'x'));
    makeFolder("home/Desktop/Projects");
    const std::string file = writeIconFile();

    const auto outcome = run(FinderScripts::desktopScript("size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    const auto cells = parseIconCells(read(file));
    // Seven rows fit in 752 pixels; xfdesktop's own icons keep their order first.
    EXPECT_THAT(cells, ElementsAre(IconCell{"/", 0, 0}, IconCell{path("home"), 1, 0}, IconCell{"Trash", 2, 0},
                                   IconCell{desktop() + "/large.txt", 3, 0}, IconCell{desktop() + "/medium.txt", 4, 0},
                                   IconCell{desktop() + "/small.txt", 5, 0}, IconCell{desktop() + "/Projects", 6, 0}));
    // Style 0 hides the icons and style 2 shows them again, which makes xfdesktop draw the desktop
    // anew.
    EXPECT_THAT(bus.calls, ElementsAre("set xfce4-desktop /desktop-icons/style 0",
                                       "set xfce4-desktop /desktop-icons/style 2"));
}

// xfdesktop's icon size is the user's setting: nothing it holds may stop the arrangement.
TEST_F(XfceFinderTest, AnyConfiguredIconSizeGivesAGridOfAtLeastOneRow) {
    makeFile("home/Desktop/a.txt");
    makeFile("home/Desktop/b.txt");
    const std::string file = writeIconFile();
    // Starts each case from a layout that differs, so that each case writes the file.
    const std::string unarranged = read(file) + "\n[" + desktop() + "/a.txt]\nrow=9\ncol=9\n";
    const std::string property = "xfce4-desktop /desktop-icons/icon-size";
    // An icon size and the cell expected for "a.txt", the fourth icon (index 3): with 7 rows it
    // lands in row 3 of column 0, with 3 rows in row 0 of column 1, with 1 row in row 0 of column
    // 3.
    struct Case {
        int iconSize;
        int firstFileRow;  // where "a.txt" lands after the three own icons
        int firstFileCol;
    };
    // 752 pixels: 7 rows at xfdesktop's default 48, 3 at 96, 1 at the largest sizes.
    const Case cases[] = {{0, 3, 0}, {-8, 3, 0}, {-1000000, 3, 0}, {INT_MIN, 3, 0},
                          {96, 0, 1}, {4000, 0, 3}, {INT_MAX, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconSize);
        bus.ints[property] = c.iconSize;
        // Opening truncates the file, and the temporary stream closes at the end of the statement,
        // so the text is on disk before the script runs.
        std::ofstream(file) << unarranged;
        const auto outcome = run(FinderScripts::desktopScript("name"));
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        const auto cells = parseIconCells(read(file));
        const auto a = std::find_if(cells.begin(), cells.end(),
                                    [&](const IconCell& cell) { return cell.group == desktop() + "/a.txt"; });
        // Must stop the test here, as the lines below dereference the iterator.
        ASSERT_NE(a, cells.end());
        EXPECT_EQ(a->row, c.firstFileRow);
        EXPECT_EQ(a->col, c.firstFileCol);
    }
}

TEST_F(XfceFinderTest, AFailedDesktopRedrawLeavesTheOldPositions) {
    makeFile("home/Desktop/b.txt");
    makeFile("home/Desktop/a.txt");
    // Places b.txt where no arrangement by name would put it, so a rewritten file could not equal
    // the old text.
    const std::string file = writeIconFile("\n[" + desktop() + "/b.txt]\nrow=0\ncol=3\n");
    const std::string before = read(file);
    // Refuses the property whatever the value, so the very first step, hiding the icons, fails.
    bus.refusedProperties = {"/desktop-icons/style"};

    auto outcome = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("refused /desktop-icons/style"));
    EXPECT_EQ(read(file), before);

    // Hidden, then not shown again: one more try, then the error and the old positions.
    bus.refusedProperties.clear();
    // Refuses the value 2 alone: hiding works and showing fails, which is the case that could
    // leave the user without icons.
    bus.refusedValues = {2};
    bus.calls.clear();
    outcome = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(bus.calls, ElementsAre("set xfce4-desktop /desktop-icons/style 0", "set xfce4-desktop /desktop-icons/style 2",
                                       "set xfce4-desktop /desktop-icons/style 2"));
    EXPECT_EQ(read(file), before);

    bus.refusedValues.clear();
    // The refusals are lifted first, so the missing service is the one thing left to cause the
    // error.
    bus.owners.erase(kXfdesktopBusName);
    outcome = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("xfdesktop is not running"));
    EXPECT_EQ(read(file), before);
}

TEST_F(XfceFinderTest, APositionsLinkLeadingOutOfItsFolderIsRefusedAndWhatItNamesIsKept) {
    makeFile("home/Desktop/a.txt");
    const std::string folder = makeFolder("config/xfce4/desktop");
    // The name is in the usual form and gives a height, so what is wrong with this file is its
    // place.
    const std::string outside = makeFile("elsewhere/icons.screen0-1008x752.rc", "[Trash]\nrow=0\ncol=0\n");
    ::chmod(outside.c_str(), 0600);
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/icons.screen.latest.rc").c_str()), 0);

    const auto outcome = run(FinderScripts::desktopScript("name"));

    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("leads outside its folder"));
    EXPECT_EQ(read(outside), "[Trash]\nrow=0\ncol=0\n");
    struct stat info {};
    ASSERT_EQ(::stat(outside.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits, which would show a file replaced
    // or given another mode even with the same text.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The refusal comes before the icons are hidden, so the desktop does not flicker for nothing.
    EXPECT_TRUE(bus.calls.empty());
}

TEST_F(XfceFinderTest, AlignEverythingArrangesTheDesktopAndEveryWindowItCan) {
    makeFile("home/Desktop/b.txt");
    makeFile("home/Desktop/a.txt");
    const std::string file = writeIconFile();
    const std::string one = makeFolder("home/one");
    const std::string two = makeFolder("home/two");
    addThunar(one);
    session.add(kThunarPid, "Thunar", "Preferences - Thunar", std::nullopt, {}, false);  // no folder: skipped
    addThunar(two);

    const auto outcome = run(FinderScripts::everythingScript("name"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    const auto cells = parseIconCells(read(file));
    // Three icons of xfdesktop's own and two files. Checked with ASSERT because the next lines
    // index up to 4.
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[3].group, desktop() + "/a.txt");
    EXPECT_EQ(cells[4].group, desktop() + "/b.txt");
    EXPECT_EQ(metadata.at(one, kSortColumnKey), "THUNAR_COLUMN_NAME");
    EXPECT_EQ(metadata.at(two, kSortColumnKey), "THUNAR_COLUMN_NAME");
    EXPECT_EQ(session.active, kTerminal);
}

TEST_F(XfceFinderTest, FinderIsFrontmostExactlyWhenAThunarWindowIsActive) {
    const std::uint32_t thunar = addThunar(makeFolder("home/a"));
    // Another program is named by its window class, "XTerm", and not by its title or instance.
    EXPECT_EQ(desktops::frontmostApplication(session, "Thunar"), "XTerm");
    session.active = thunar;
    EXPECT_EQ(desktops::frontmostApplication(session, "Thunar"), "com.apple.finder");
    // Zero stands for no active window, which gives no name rather than Finder's.
    session.active = 0;
    EXPECT_EQ(desktops::frontmostApplication(session, "Thunar"), std::nullopt);
}

TEST_F(XfceFinderTest, PreparingThunarTurnsOnFolderSettingsAndLeavesTitlesAlone) {
    // The result is an error when there is one, so false means success.
    ASSERT_FALSE(prepareThunar(bus));
    EXPECT_TRUE(bus.bools.at("thunar /misc-directory-specific-settings"));
    // A count of 0 means the key was never written, not even as false, so the user's choice stays
    // as it was.
    EXPECT_EQ(bus.bools.count("thunar /misc-full-path-in-window-title"), 0u);
}

}  // namespace
}  // namespace quorvel::xfce::test
