// The Nemo backend's logic over fakes of the display, the folder metadata,
// the bus and nemo-desktop, driven by the scripts the app generates.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/nemo/NemoFinder.h"
#include "desktops/nemo/NemoTerms.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::nemo {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeFolderMetadata;
using desktops::test::FakeSession;

// nemo-desktop: records what the layout file held while it was stopped.
class FakeNemoDesktop final : public NemoDesktop {
public:
    std::string layoutFile;
    bool up = true;
    bool refusesToQuit = false;
    std::vector<std::string> events;
    bool running() override { return up; }
    std::optional<PlatformError> stop() override {
        events.push_back("stop");
        if (refusesToQuit) return PlatformError::withMessage("nemo-desktop did not quit");
        up = false;
        return std::nullopt;
    }
    std::optional<PlatformError> start() override {
        std::ifstream in(layoutFile);
        events.push_back("start with " + std::string(std::istreambuf_iterator<char>(in), {}));
        up = true;
        return std::nullopt;
    }
};

constexpr unsigned kNemoPid = 6100;
constexpr unsigned kNemoDesktopPid = 6101;
constexpr std::uint32_t kTerminal = 0x400001;

class NemoFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        session.owners = {{kNemoBusName, kNemoPid}};
        session.stack.push_back({{kTerminal, "XTerm", "bash", "xterm", 1}, false, std::nullopt, {}});
        session.stack.push_back({{0x400006, "Nemo-desktop", "Desktop", "nemo-desktop", kNemoDesktopPid}, true,
                                 desktop(), {"menu View/Reload"}});
        session.active = kTerminal;
        nemoDesktop.layoutFile = path("config/nemo/desktop-metadata");
        finder = std::make_unique<NemoFinder>(desktops::SessionServices{session, session, metadata, session},
                                              nemoDesktop, desktop(), path("config"));
    }

    // A Nemo window on the folder, titled with its name, in front of the others.
    std::uint32_t addNemo(const std::string& folder) {
        return session.add(kNemoPid, "Nemo", folder.substr(folder.find_last_of('/') + 1), folder,
                           {"menu View/Reload", "button Refresh"});
    }

    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    FakeSession session;
    FakeFolderMetadata metadata;
    FakeNemoDesktop nemoDesktop;
    std::unique_ptr<NemoFinder> finder;
};

TEST(NemoTerms, TheLayoutFileGetsTheSortOrderAndAutoArrangeAndKeepsTheRest) {
    EXPECT_EQ(desktopMetadataSortedBy("", "name", false),
              "[desktop-monitor-0]\nnemo-icon-view-sort-by=name\nnemo-icon-view-sort-reversed=false\n"
              "nemo-icon-view-auto-layout=true\n");
    EXPECT_EQ(desktopMetadataSortedBy("[desktop-monitor-0]\nnemo-icon-view-keep-aligned=true\n"
                                      "nemo-icon-view-auto-layout=false\n"
                                      "nemo-icon-view-sort-by=size\n\n[a.txt]\nicon-position=1,2\n",
                                      "modification date", true),
              "[desktop-monitor-0]\nnemo-icon-view-sort-by=modification date\nnemo-icon-view-sort-reversed=true\n"
              "nemo-icon-view-auto-layout=true\nnemo-icon-view-keep-aligned=true\n\n[a.txt]\nicon-position=1,2\n");
    EXPECT_EQ(desktopMetadataSortedBy("[other]\nx=1", "size", true),
              "[other]\nx=1\n[desktop-monitor-0]\nnemo-icon-view-sort-by=size\nnemo-icon-view-sort-reversed=true\n"
              "nemo-icon-view-auto-layout=true\n");
}

TEST(NemoTerms, TheDesktopLayoutIsAutoArrangedByNameUnlessTheFileSaysOtherwise) {
    struct Case {
        const char* text;
        DesktopLayout layout;
    };
    const Case cases[] = {
        {"", {"name", false, true}},
        {"[a.txt]\nnemo-icon-view-sort-by=size\n", {"name", false, true}},  // another group's keys
        {"[desktop-monitor-0]\nnemo-icon-view-sort-by=size\nnemo-icon-view-sort-reversed=true\n",
         {"size", true, true}},
        {"[desktop-monitor-0]\nnemo-icon-view-auto-layout=false\n", {"name", false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(desktopLayoutOf(c.text), c.layout);
    }
}

TEST_F(NemoFinderTest, AligningAFolderSortsItAndPressesItsViewMenusReloadWithoutTakingTheFocus) {
    const std::string work = makeFolder("home/Work");
    addNemo(work);

    const auto outcome = run(FinderScripts::openedFolderScript(work, "modification date"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(metadata.at(work, kViewKey), "OAFIID:Nemo_File_Manager_Icon_View");
    EXPECT_EQ(metadata.at(work, kSortByKey), "modification date");
    EXPECT_EQ(metadata.at(work, kSortReversedKey), "true");
    // Its hidden Refresh button does not re-read the folder's settings; the menu's Reload does.
    EXPECT_THAT(session.events, ElementsAre("press Work menu View/Reload"));
    EXPECT_EQ(session.active, kTerminal);
    // nemo-desktop's window belongs to another process: it is no folder window.
    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, work + "/");
}

// Each timer tick runs the front-window script; a reload blanks Nemo's window for a moment.
TEST_F(NemoFinderTest, ATickLeavesAWindowThatAlreadyShowsTheOrderAlone) {
    const std::string work = makeFolder("home/Work");
    addNemo(work);
    const std::string reload = "press Work menu View/Reload";

    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_THAT(session.events, Contains(reload));

    session.events.clear();
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_TRUE(session.events.empty());

    // The user switched the window to list view in Nemo: the next tick shows the icons again.
    metadata.values[{work, kViewKey}] = nemoViewId(finder::ViewKind::list);
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_THAT(session.events, Contains(reload));

    // Sorted so by the user beforehand, from Nemo's own menu.
    const std::string other = makeFolder("home/Other");
    metadata.values[{other, kViewKey}] = nemoViewId(finder::ViewKind::icon);
    metadata.values[{other, kSortByKey}] = "name";
    metadata.values[{other, kSortReversedKey}] = "false";
    addNemo(other);
    session.events.clear();
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("name")).error);
    EXPECT_TRUE(session.events.empty());
}

TEST_F(NemoFinderTest, AStoppedNemoIsReportedAsNotAnsweringAndNothingIsPressed) {
    const std::string work = makeFolder("home/Work");
    addNemo(work);
    session.silent = kNemoBusName;

    const auto outcome = run(FinderScripts::frontWindowScript("size"));

    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("Nemo does not answer"));
    EXPECT_TRUE(session.events.empty());

    session.silent = kNemoDesktopBusName;
    const auto desktopOutcome = run(FinderScripts::desktopScript("size"));
    ASSERT_TRUE(desktopOutcome.error);
    EXPECT_THAT(desktopOutcome.error->message, HasSubstr("nemo-desktop does not answer"));
    EXPECT_TRUE(nemoDesktop.events.empty());
}

TEST_F(NemoFinderTest, TheDesktopIsSortedWhileNemoDesktopIsStoppedAndThenStartedAgain) {
    const auto outcome = run(FinderScripts::desktopScript("size"));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_THAT(nemoDesktop.events,
                ElementsAre("stop", "start with [desktop-monitor-0]\nnemo-icon-view-sort-by=size\n"
                                    "nemo-icon-view-sort-reversed=true\nnemo-icon-view-auto-layout=true\n"));

    // Already in that order, or in nemo-desktop's own default order: no restart.
    nemoDesktop.events.clear();
    ASSERT_FALSE(run(FinderScripts::desktopScript("size")).error);
    EXPECT_TRUE(nemoDesktop.events.empty());
    std::filesystem::remove(nemoDesktop.layoutFile);
    ASSERT_FALSE(run(FinderScripts::desktopScript("name")).error);
    EXPECT_TRUE(nemoDesktop.events.empty());

    nemoDesktop.events.clear();
    nemoDesktop.refusesToQuit = true;
    const auto refused = run(FinderScripts::desktopScript("kind"));
    ASSERT_TRUE(refused.error);
    EXPECT_THAT(refused.error->message, HasSubstr("did not quit"));
    EXPECT_THAT(nemoDesktop.events, ElementsAre("stop"));  // the file it holds was not touched

    nemoDesktop.up = false;
    const auto absent = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(absent.error);
    EXPECT_THAT(absent.error->message, HasSubstr("nemo-desktop is not running"));
}

TEST_F(NemoFinderTest, ALayoutFileThatIsALinkIsLeftAloneAndNemoDesktopKeepsRunning) {
    makeFolder("config/nemo");
    const std::string outside = makeFile("elsewhere/layout", "[other]\nx=1\n");
    ASSERT_EQ(::symlink(outside.c_str(), path("config/nemo/desktop-metadata").c_str()), 0);

    const auto outcome = run(FinderScripts::desktopScript("size"));

    ASSERT_TRUE(outcome.error);
    EXPECT_THAT(outcome.error->message, HasSubstr("it is a link"));
    EXPECT_TRUE(nemoDesktop.events.empty());
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[other]\nx=1\n");
}

// Whoever holds org.freedesktop.FileManager1 (nemo-desktop, another file manager), Nemo opens it.
TEST_F(NemoFinderTest, OpeningAFolderAsksNemoThroughItsOwnName) {
    const std::string folder = makeFolder("home/Downloads");
    session.ownsFileManagerName_ = false;
    session.onOpen = [&](const std::string& shown) { addNemo(shown); };
    ASSERT_FALSE(run("tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)").error);
    EXPECT_THAT(session.shown, ElementsAre("org.Nemo " + folder));
}

}  // namespace
}  // namespace quorvel::nemo
