// The GNOME Files backend's logic over fakes of the display, the
// accessibility bus, the folder metadata, the bus and GNOME Files' window
// actions, driven by the scripts the app generates; and how GNOME Files is
// found and named.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/FinderBackends.h"
#include "desktops/nautilus/BreadcrumbFolders.h"
#include "desktops/nautilus/NautilusFinder.h"
#include "desktops/nautilus/NautilusTerms.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::nautilus {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeFolderMetadata;
using desktops::test::FakeSession;
using session::breadcrumbsText;

constexpr unsigned kNautilusPid = 6100;
constexpr unsigned kOtherPid = 6200;
constexpr std::uint32_t kTerminal = 0x400001;
const BreadcrumbRoots kRoots{"/home/ann", "Home", "Debian GNU/Linux"};

TEST(NautilusTerms, BreadcrumbsNameTheFolderFromHomeOrTheSystemsRootAndNothingElse) {
    struct Case {
        std::vector<std::string> labels;
        std::string folder;  // "" for an error
    };
    const Case cases[] = {
        {{"Home", "Work", "Documents"}, "/home/ann/Work/Documents"},
        {{"Home"}, "/home/ann"},
        {{"Debian GNU/Linux", "etc", "apt"}, "/etc/apt"},
        {{"Debian GNU/Linux"}, "/"},
        {{"Debian GNU/Linux", "home", "ann", "Documents"}, "/home/ann/Documents"},
        // Names that only look like the roots further down are plain folders.
        {{"Home", "Home", "Debian GNU/Linux"}, ""},  // a slash can't be in a folder's name
        {{"Home", "Home"}, "/home/ann/Home"},
        {{"USB Stick", "Photos"}, ""},
        {{"Other Locations"}, ""},
        {{"Home", ".."}, ""},
        {{"Home", ""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.labels));
        const auto folder = folderFromBreadcrumbs(c.labels, kRoots);
        if (c.folder.empty()) {
            EXPECT_FALSE(folder);
        } else {
            ASSERT_TRUE(folder) << folder.error().localizedDescription;
            EXPECT_EQ(*folder, c.folder);
        }
    }
    EXPECT_EQ(*folderFromBreadcrumbs({"Dossier personnel", "Travail"}, {"/home/ann/", "Dossier personnel", "Debian"}),
              "/home/ann/Travail");
}

TEST(NautilusTerms, BreadcrumbLabelsTravelAsOneTextAndComeBackWhole) {
    const std::vector<std::string> labels{"Debian GNU/Linux", "back\\slash", "", "plain"};
    const std::string text = breadcrumbsText(labels);
    EXPECT_EQ(text, "Debian GNU\\/Linux/back\\\\slash//plain");
    EXPECT_EQ(session::splitBreadcrumbs(text), labels);
    EXPECT_FALSE(session::splitBreadcrumbs("dangling\\"));
    EXPECT_FALSE(session::splitBreadcrumbs("odd\\escape"));
}

TEST(NautilusDetection, GnomeFilesIsFoundInGnomeOrAnUnnamedSessionAndOnlyWhenItRuns) {
    struct Case {
        std::string currentDesktop;
        bool caja;
        bool nautilus;
        desktops::FinderBackend expected;
    };
    using desktops::FinderBackend;
    const Case cases[] = {
        {"GNOME", false, true, FinderBackend::nautilus},
        {"ubuntu:GNOME", false, true, FinderBackend::nautilus},
        {"", false, true, FinderBackend::nautilus},
        {"GNOME", false, false, FinderBackend::standIn},
        {"KDE", false, true, FinderBackend::standIn},
        {"MATE", true, true, FinderBackend::caja},
        {"", true, true, FinderBackend::caja},  // a named desktop's own comes first; Caja before it without one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentDesktop);
        desktops::SessionSignals signals{c.currentDesktop};
        signals.cajaRunning = c.caja;
        signals.nautilusRunning = c.nautilus;
        EXPECT_EQ(desktops::detectBackend(signals), c.expected);
    }
    EXPECT_EQ(desktops::finderRequestFromName("nautilus"), desktops::FinderRequest::nautilus);
    EXPECT_EQ(desktops::backendName(FinderBackend::nautilus), "nautilus");
    EXPECT_EQ(desktops::fileManagerName(FinderBackend::nautilus), "Files");
}

// GNOME Files' windows on the bus: the object path each X window names, and
// what was activated on which.
class FakeWindowActions final : public NautilusWindowActions {
public:
    std::map<std::uint32_t, std::string> pathOf;  // X window → /org/gnome/Nautilus/window/N
    std::vector<std::string> activated;           // "reload /org/gnome/Nautilus/window/2"

    std::optional<std::string> objectPathOf(const session::X11Window& window) override {
        const auto it = pathOf.find(window.id);
        if (it == pathOf.end()) return std::nullopt;
        return it->second;
    }
    Expected<std::map<std::string, std::vector<std::string>>> foldersByWindow() override {
        if (!folders) return PlatformError::withMessage("No such property \u201cOpenWindowsWithLocations\u201d");
        return *folders;
    }
    Expected<std::vector<std::string>> windowPaths() override {
        std::vector<std::string> paths;
        for (const auto& [id, path] : pathOf) paths.push_back(path);
        for (const std::string& path : unnamed) paths.push_back(path);
        return paths;
    }
    std::optional<PlatformError> activate(const std::string& windowPath, const std::string& action) override {
        activated.push_back(action + " " + windowPath);
        if (reloadFails) return PlatformError::withMessage("No such object path “" + windowPath + "”");
        return std::nullopt;
    }
    std::optional<PlatformError> retakeSorts() override {
        ++retakes;
        if (!onRetake) return PlatformError::withMessage("GNOME Files' preferences are not installed");
        onRetake();
        return std::nullopt;
    }
    bool reloadFails = false;
    int retakes = 0;
    std::function<void()> onRetake;  // plays GNOME Files' views; nothing: its preferences aren't installed
    std::vector<std::string> unnamed;  // windows on the bus whose X window names none
    // What GNOME Files lists as each window's folders; nothing: it lists none (an older one).
    std::optional<std::map<std::string, std::vector<std::string>>> folders;
};

class NautilusFinderTest : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        roots = {path("home"), "Home", "Debian GNU/Linux"};
        session.owners = {{kNautilusBusName, kNautilusPid}};
        session.stack.push_back({{kTerminal, "XTerm", "bash", "xterm", kOtherPid}, false, std::nullopt, {}});
        session.active = kTerminal;
        folders = std::make_unique<BreadcrumbFolders>(
            session, roots, desktops::isFolder, [this](const std::string& f) { return unreadable.count(f) == 0; });
        finder = std::make_unique<NautilusFinder>(
            desktops::SessionServices{session, *folders, metadata, session,
                                      [this](const std::string& line) { notices.push_back(line); },
                                      [this](double seconds) { waited += seconds; }},
            actions, desktop());
    }

    // A GNOME Files window on a folder under home, in front, titled with the
    // folder's name and named /org/gnome/Nautilus/window/N on the bus.
    std::uint32_t addNautilus(const std::string& underHome, int n) {
        std::vector<std::string> labels{"Home"};
        for (std::size_t at = 0; at != std::string::npos && !underHome.empty();) {
            const std::size_t slash = underHome.find('/', at);
            labels.push_back(underHome.substr(at, slash == std::string::npos ? slash : slash - at));
            at = slash == std::string::npos ? slash : slash + 1;
        }
        const std::uint32_t id =
            session.add(kNautilusPid, kNautilusClass, labels.back(), breadcrumbsText(labels), {});
        if (n > 0) actions.pathOf[id] = "/org/gnome/Nautilus/window/" + std::to_string(n);
        return id;
    }

    // Plays GNOME Files' view of a folder: it keeps what it last read of the
    // folder's metadata, read again once the folder's change was announced
    // and the views were told to retake their sort `rereadAt` times (the
    // news of the change may come after the first; 0: it never comes). Told
    // to retake it, a view shows a sort that differs from the one it shows
    // and writes it back in GNOME Files' own words.
    void playView(const std::string& folder, int rereadAt) {
        shown = read = {metadata.at(folder, kSortByKey), metadata.at(folder, kSortReversedKey)};
        const std::size_t announcedBefore = metadata.announced.size();
        actions.onRetake = [this, folder, rereadAt, announcedBefore] {
            if (rereadAt > 0 && actions.retakes >= rereadAt && metadata.announced.size() > announcedBefore &&
                metadata.announced.back() == folder) {
                read = {metadata.at(folder, kSortByKey), metadata.at(folder, kSortReversedKey)};
            }
            std::string direction = read.second;
            for (char& c : direction) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (std::make_pair(read.first, direction) == shown) return;
            shown = {read.first, direction};
            (void)metadata.set(folder, kSortByKey, shown.first);
            (void)metadata.set(folder, kSortReversedKey, shown.second);
        };
    }

    finder::ScriptOutcome run(const std::string& script) {
        DictionaryHost host(*finder);
        return finder::runScript(script, host);
    }

    std::pair<std::string, std::string> shown, read;  // the played view's sort: by, reversed
    BreadcrumbRoots roots;
    FakeSession session;
    FakeFolderMetadata metadata;
    FakeWindowActions actions;
    std::set<std::string> unreadable;
    std::vector<std::string> notices;
    double waited = 0;  // virtual seconds
    std::unique_ptr<BreadcrumbFolders> folders;
    std::unique_ptr<NautilusFinder> finder;
};

TEST_F(NautilusFinderTest, EachCriterionBecomesGnomeFilesSortOrAnErrorForKind) {
    struct Case {
        const char* term;
        const char* sortBy;  // nullptr: GNOME Files can't keep it
        const char* reversed;
    };
    const Case cases[] = {
        {"size", "size", "true"},
        {"name", "name", "false"},
        {"modification date", "date_modified", "true"},
        {"creation date", "date_created", "true"},
        {"kind", nullptr, nullptr},
    };
    const std::string folder = makeFolder("home/Work");
    const std::uint32_t window = addNautilus("Work", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        actions.activated.clear();
        const auto outcome = run(FinderScripts::frontWindowScript(c.term));
        if (c.sortBy == nullptr) {
            ASSERT_TRUE(outcome.error);
            EXPECT_THAT(outcome.error->message, HasSubstr("can't keep a folder sorted by kind"));
            EXPECT_EQ(metadata.at(folder, kSortByKey), "date_created");  // the last order, left as it was
            EXPECT_TRUE(actions.activated.empty());
            continue;
        }
        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        EXPECT_EQ(outcome.result, "OK");
        EXPECT_EQ(metadata.at(folder, kSortByKey), c.sortBy);
        EXPECT_EQ(metadata.at(folder, kSortReversedKey), c.reversed);
        EXPECT_THAT(actions.activated, ElementsAre("reload /org/gnome/Nautilus/window/1"));
        const auto arrangement = finder->arrangementOf(static_cast<int>(window));
        ASSERT_TRUE(arrangement && *arrangement);
        EXPECT_EQ(finder::termOf(**arrangement), c.term);
    }
    EXPECT_EQ(session.active, kTerminal);
    EXPECT_TRUE(session.events.empty());  // no control pressed, no key
}

// The folder's views re-sort in place once GNOME Files has read the new
// order and written it back as taken; otherwise the window is reloaded, and
// never reported shown without one or the other.
TEST_F(NautilusFinderTest, AFolderIsReSortedInPlaceWhenGnomeFilesTakesItOtherwiseReloaded) {
    struct Case {
        const char* name;
        bool preferences;  // GNOME Files' sort preferences can be changed
        int rereadAt;      // the views' retake by which GNOME Files read the folder's metadata again; 0: none
        bool reloadFails;
        int retakes;
        bool inPlace;
        bool notice;
        bool fails;
    };
    const Case cases[] = {
        {"taken in place", true, 1, false, 1, true, false, false},
        {"taken once told again", true, 2, false, 2, true, false, false},
        {"no preferences to change", false, 1, false, 1, false, false, false},
        {"views retake what they read before", true, 0, false, 2, false, true, false},
        {"not taken, and the reload fails", true, 0, true, 2, false, true, true},
    };
    const std::string folder = makeFolder("home/Work");
    const std::uint32_t window = addNautilus("Work", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        metadata.values.clear();
        (void)metadata.set(folder, kSortByKey, "name");
        (void)metadata.set(folder, kSortReversedKey, "false");
        playView(folder, c.rereadAt);
        if (!c.preferences) actions.onRetake = nullptr;
        actions.reloadFails = c.reloadFails;
        actions.activated.clear();
        actions.retakes = 0;
        notices.clear();
        waited = 0;

        const auto outcome = finder->cleanUp(static_cast<int>(window), finder::ArrangeBy::size);

        EXPECT_EQ(outcome.has_value(), c.fails);
        EXPECT_EQ(actions.retakes, c.retakes);
        // Stored in GNOME Files' own words whatever came of it.
        EXPECT_EQ(metadata.at(folder, kSortByKey), "size");
        EXPECT_EQ(metadata.at(folder, kSortReversedKey), "true");
        if (c.inPlace) {
            EXPECT_TRUE(actions.activated.empty());
            EXPECT_EQ(shown, std::make_pair(std::string("size"), std::string("true")));
            EXPECT_LT(waited, 0.1);
        } else {
            EXPECT_THAT(actions.activated, ElementsAre("reload /org/gnome/Nautilus/window/1"));
        }
        if (c.notice) {
            EXPECT_THAT(notices, ElementsAre("GNOME Files did not take the new order of " + folder +
                                             " in place. It was reloaded instead."));
            EXPECT_GT(waited, 0.2);  // given its time first
        } else {
            EXPECT_TRUE(notices.empty()) << notices.front();
        }
        EXPECT_EQ(metadata.at(folder, "metadata::quorvel-order-not-shown"), c.fails ? "true" : "");
    }

    // An order an earlier reload failed to show is shown by a reload, though GNOME Files would take it in place.
    playView(folder, 1);
    actions.reloadFails = false;
    actions.activated.clear();
    actions.retakes = 0;
    ASSERT_FALSE(finder->cleanUp(static_cast<int>(window), finder::ArrangeBy::size));
    EXPECT_EQ(actions.retakes, 0);
    EXPECT_THAT(actions.activated, ElementsAre("reload /org/gnome/Nautilus/window/1"));

    // Nothing changed since: nothing is asked of GNOME Files at all.
    actions.activated.clear();
    ASSERT_FALSE(finder->cleanUp(static_cast<int>(window), finder::ArrangeBy::size));
    EXPECT_EQ(actions.retakes, 0);
    EXPECT_TRUE(actions.activated.empty());
    EXPECT_EQ(session.active, kTerminal);
    EXPECT_TRUE(session.events.empty());  // no control pressed, no key
}

TEST_F(NautilusFinderTest, OnlyTheWindowOnTheFolderIsReloadedAndALookAlikeIsNeverTaken) {
    const std::string documents = makeFolder("home/Documents");
    const std::string work = makeFolder("home/Work/Documents");
    addNautilus("Documents", 1);
    // Another program's window, titled and showing breadcrumbs the same way, in front of everything.
    session.add(kOtherPid, kNautilusClass, "Documents", breadcrumbsText({"Home", "Documents"}), {});
    const std::uint32_t front = addNautilus("Work/Documents", 2);
    session.add(kOtherPid, kNautilusClass, "Documents", breadcrumbsText({"Home", "Documents"}), {});

    EXPECT_EQ(run(FinderScripts::windowPathsScript()).result, work + "/|||" + documents + "/");
    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_EQ(metadata.at(work, kSortByKey), "size");
    EXPECT_EQ(metadata.at(documents, kSortByKey), "");
    EXPECT_THAT(actions.activated, ElementsAre("reload /org/gnome/Nautilus/window/2"));
    EXPECT_NE(session.find(front), nullptr);
    EXPECT_TRUE(notices.empty());
}

// Without X11 a window names no object path: GNOME Files' own list of the
// folders each window shows (every tab of it) picks the windows to reload.
TEST_F(NautilusFinderTest, WithoutX11OnlyTheWindowsGnomeFilesListsOnTheFolderAreReloaded) {
    const std::string work = makeFolder("home/Work");
    const std::string other = makeFolder("home/Other");
    const std::string inside = makeFolder("home/Work/Documents");
    addNautilus("Other", 0);
    addNautilus("Work", 0);
    const std::string w = "/org/gnome/Nautilus/window/";
    actions.unnamed = {w + "1", w + "2", w + "3"};
    actions.folders = {{{w + "1", {other}}, {w + "2", {inside}}, {w + "3", {other, work}}}};

    ASSERT_FALSE(run(FinderScripts::frontWindowScript("size")).error);
    EXPECT_EQ(metadata.at(work, kSortByKey), "size");
    EXPECT_THAT(actions.activated, ElementsAre("reload " + w + "3"));
    EXPECT_TRUE(notices.empty()) << notices.front();
}

// When GNOME Files lists no window on the folder (an older one lists none at
// all), every window is reloaded, each showing its own folder again, and
// the window is still checked afterwards.
TEST_F(NautilusFinderTest, AFolderNoWindowIsListedOnHasEveryWindowReloaded) {
    const std::string work = makeFolder("home/Work");
    const std::string other = makeFolder("home/Other");
    addNautilus("Other", 0);
    addNautilus("Work", 0);
    const std::string w = "/org/gnome/Nautilus/window/";
    struct Case {
        const char* name;
        std::optional<std::map<std::string, std::vector<std::string>>> folders;
    };
    const Case cases[] = {
        {"no list", std::nullopt},
        {"a list without the folder", std::map<std::string, std::vector<std::string>>{{w + "1", {other}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions.unnamed = {w + "1", w + "2"};
        actions.folders = c.folders;
        actions.activated.clear();
        notices.clear();
        (void)metadata.set(work, kSortByKey, "name");
        ASSERT_FALSE(run(FinderScripts::openedFolderScript(work, "size")).error);
        EXPECT_EQ(metadata.at(work, kSortByKey), "size");
        EXPECT_THAT(actions.activated, ElementsAre("reload " + w + "1", "reload " + w + "2"));
        EXPECT_THAT(notices, ElementsAre("GNOME Files does not say which of its windows shows " + work +
                                         ": every window was reloaded"));
    }

    // None exported at all: that is an error, never a success.
    actions.unnamed.clear();
    actions.activated.clear();
    const auto failed = run(FinderScripts::frontWindowScript("name"));
    ASSERT_TRUE(failed.error);
    EXPECT_THAT(failed.error->message, HasSubstr("exports no window"));
}

TEST_F(NautilusFinderTest, UnreadableOrUnknownFoldersAreSkippedWithTheReason) {
    const std::string secret = makeFolder("home/Secret");
    const std::string work = makeFolder("home/Work");
    unreadable.insert(secret);
    addNautilus("Work", 1);
    const std::uint32_t locked = addNautilus("Secret", 2);
    session.add(kNautilusPid, kNautilusClass, "Other Locations", breadcrumbsText({"Other Locations"}), {});

    const auto outcome = run(FinderScripts::windowPathsScript());

    EXPECT_EQ(outcome.result, work + "/");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_THAT(notices[0], HasSubstr("Skipped the GNOME Files window \u201cOther Locations\u201d: its breadcrumbs start at"));
    EXPECT_THAT(notices[1], HasSubstr("\u201cSecret\u201d: the folder it shows, " + secret + ", can't be read"));
    const auto sorted = finder->cleanUp(static_cast<int>(locked), finder::ArrangeBy::size);
    ASSERT_TRUE(sorted);
    EXPECT_EQ(metadata.at(secret, kSortByKey), "");
    EXPECT_TRUE(actions.activated.empty());
}

TEST_F(NautilusFinderTest, TheDesktopHasNoIconsAndOpeningUsesWhicheverNameGnomeFilesHolds) {
    const auto desktop = run(FinderScripts::desktopScript("name"));
    ASSERT_TRUE(desktop.error);
    EXPECT_EQ(desktop.error->message, "This session has no desktop icons, so there is no desktop to align.");

    // Everything aligns the windows, and the missing desktop is only logged.
    const std::string work = makeFolder("home/Work");
    const std::uint32_t workWindow = addNautilus("Work", 3);
    const auto everything = run(FinderScripts::everythingScript("size"));
    ASSERT_FALSE(everything.error) << everything.error->describe();
    EXPECT_EQ(metadata.at(work, kSortByKey), "size");
    EXPECT_THAT(notices, ElementsAre("There were no desktop icons to align."));
    const auto close = [&](std::uint32_t id) {
        session.stack.erase(std::remove_if(session.stack.begin(), session.stack.end(),
                                           [&](const auto& w) { return w.x11.id == id; }),
                            session.stack.end());
    };
    close(workWindow);

    // Each open makes a new window on the folder, as GNOME Files does; the window is closed in between.
    const std::string folder = makeFolder("home/Downloads");
    std::uint32_t opened = 0;
    session.onOpen = [&](const std::string&) { opened = addNautilus("Downloads", 4); };
    const std::string open = "tell application \"Finder\" to open (POSIX file \"" + folder + "\" as alias)";
    ASSERT_FALSE(run(open).error);
    close(opened);
    session.ownsFileManagerName_ = false;
    ASSERT_FALSE(run(open).error);
    close(opened);
    session.onOpen = nullptr;
    EXPECT_THAT(session.shown, ElementsAre(folder, std::string(kNautilusBusName) + " " + folder));

    // One view for every folder: the icon view is taken as it is, no other.
    const std::uint32_t window = addNautilus("Downloads", 1);
    EXPECT_FALSE(finder->setView(static_cast<int>(window), finder::ViewKind::icon));
    EXPECT_TRUE(finder->setView(static_cast<int>(window), finder::ViewKind::list));
    for (const auto& [where, value] : metadata.values) EXPECT_NE(where.first, folder) << where.second;
}

}  // namespace
}  // namespace quorvel::nautilus
