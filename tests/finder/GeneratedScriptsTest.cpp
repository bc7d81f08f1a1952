// Every script the engine generates, run on the stand-in over real folders.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FinderTestSupport.h"
#include "engine/FinderScripts.h"
#include "finder/FinderModel.h"

namespace quorvel::finder::test {
namespace {

using Names = std::vector<std::string>;
// The sort terms as the scripts spell them; most tests repeat their whole scenario for each, on a
// new host.
const char* const kTerms[] = {"name", "kind", "modification date", "creation date", "size"};

// The project folder and the desktop get the same entries, so one table of expected orders serves
// both.
class GeneratedScripts : public TempHome {
protected:
    // Four entries that every criterion orders differently, plus a hidden file.
    // Created in the order b10.txt, Zeta, a.md, B2.png.
    void populate(const std::string& folder) {
        // Sizes and ages are chosen against each other: the files have 300, 200 and 100 bytes, and
        // the four visible entries are 100, 50, 200 and 300 seconds old.
        makeFile(folder + "/b10.txt", std::string(300, 't'), 100);
        makeFolder(folder + "/Zeta");
        // The folder's time is set after its creation and nothing is put into it later, since a
        // new entry would make it recent again.
        setModificationTime(path(folder + "/Zeta"), 50);
        makeFile(folder + "/a.md", std::string(200, 'm'), 200);
        makeFile(folder + "/B2.png", std::string(100, 'p'), 300);
        // At 10 seconds this is the youngest entry, so it would lead the order by modification
        // date if hidden files were shown.
        makeFile(folder + "/.hidden", "x", 10);
    }

    // The base class goes first: it creates the root that path() builds on and sets the home that
    // holds the desktop.
    void SetUp() override {
        TempHome::SetUp();
        populate("proj");
        populate("home/Desktop");
        makeFolder("other");
        makeFile("other/only.txt", "x");
    }

    // The order "clean up ... by term" must give for the fixture folder.
    Names expectedOrder(const std::string& term, const std::string& folder) const {
        // Names ignore case and compare numbers by value, so B2.png precedes b10.txt. Dates run
        // newest first (50, 100, 200, 300 seconds ago), and sizes largest first (300, 200, 100
        // bytes) with the folder last.
        static const std::map<std::string, Names> orders{
            {"name", {"a.md", "B2.png", "b10.txt", "Zeta"}},
            {"kind", {"Zeta", "a.md", "b10.txt", "B2.png"}},  // Folder, Markdown, plain text, PNG
            {"modification date", {"Zeta", "b10.txt", "a.md", "B2.png"}},
            {"size", {"b10.txt", "a.md", "B2.png", "Zeta"}},
        };
        // A term missing from the table makes at() throw, so a newly added term cannot pass
        // unnoticed.
        if (term != "creation date") return orders.at(term);
        // Without recorded birth times, the order expected for creation date is the one by
        // modification date.
        if (!recordsBirthTime(folder)) return orders.at("modification date");
        // Newest birth first; the clock may give entries made together the
        // same time, and those go by name.
        Names names = orders.at("name");
        // Pairs compare by seconds first and then by nanoseconds, which separates entries made
        // within the same second.
        const auto born = [&](const std::string& name) {
            struct statx info {};
            ::statx(AT_FDCWD, (folder + "/" + name).c_str(), 0, STATX_BTIME, &info);
            return std::make_pair(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
        };
        // The list starts in name order and the sort is stable, so equal birth times keep that
        // order. With four distinct times the result is B2.png, a.md, Zeta, b10.txt, the reverse
        // of their creation.
        std::stable_sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return born(a) > born(b); });
        return names;
    }

    // Windows are looked up by folder because their place in the list changes as others open. A
    // missing one throws, as there is no window to refer to.
    static const FinderWindow& windowOn(const FinderModel& model, const std::string& folder) {
        for (const FinderWindow& w : model.windows()) {
            if (w.target == folder) return w;
        }
        throw std::runtime_error("no window on " + folder);
    }

    // The view is arranged by the term and shows the icons in that order.
    static void expectAligned(const FinderModel& model, int id, const std::string& term, const Names& order) {
        // The assertions guard the dereferences below. A fatal one leaves only this helper, so the
        // calling test still goes on to its next check.
        const auto view = model.viewOf(id);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->view, ViewKind::icon);
        ASSERT_TRUE(view->arrangement);
        EXPECT_EQ(termOf(*view->arrangement), term);
        const auto shown = model.iconGrid(id);
        ASSERT_TRUE(shown);
        EXPECT_EQ(namesOf(*shown), order);
    }

    // No arrangement and no stored positions is how a newly opened window starts, so this proves
    // that no script has cleaned it up.
    static void expectUntouched(const FinderModel& model, int id) {
        const auto view = model.viewOf(id);
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->arrangement);
        EXPECT_TRUE(view->positions.empty());
    }

    // An error is reported with its description but does not end the test. The placeholder keeps a
    // script without a result apart from one that answers an empty string, as windowPathsScript
    // does without windows.
    std::string run(MemoryHost& host, const std::string& script) {
        const ScriptOutcome outcome = host.run(script);
        EXPECT_FALSE(outcome.error) << outcome.error->describe();
        return outcome.result.value_or("<nothing>");
    }
};

TEST_F(GeneratedScripts, FrontWindowScriptAlignsTheFrontWindowOnly) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        MemoryHost host(desktop());
        // With no window open the script must say so and leave the desktop alone, although that
        // has icons to arrange.
        EXPECT_EQ(run(host, FinderScripts::frontWindowScript(term)), "NO_WINDOW");
        expectUntouched(host.model, FinderModel::kDesktopWindowId);

        ASSERT_TRUE(host.model.openFolder(path("other")));
        // Opened last, this window is the front one; the one on "other" behind it shows whether
        // the script reaches too far.
        const auto front = host.model.openFolder(path("proj"));
        ASSERT_TRUE(front);
        // Starting from list view makes the script switch the window to icons, which expectAligned
        // checks.
        ASSERT_FALSE(host.model.setView(*front, ViewKind::list));
        EXPECT_EQ(run(host, FinderScripts::frontWindowScript(term)), "OK");
        expectAligned(host.model, windowOn(host.model, path("proj")).id, term, expectedOrder(term, path("proj")));
        expectUntouched(host.model, windowOn(host.model, path("other")).id);
        expectUntouched(host.model, FinderModel::kDesktopWindowId);
    }
}

TEST_F(GeneratedScripts, FrontWindowOrDesktopScriptSaysWhichItAligned) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        MemoryHost host(desktop());
        EXPECT_EQ(run(host, FinderScripts::frontWindowOrDesktopScript(term)), "DESKTOP");
        expectAligned(host.model, FinderModel::kDesktopWindowId, term, expectedOrder(term, desktop()));

        // A second host is needed because the first one's desktop is arranged by now and could no
        // longer count as untouched.
        MemoryHost withWindow(desktop());
        ASSERT_TRUE(withWindow.model.openFolder(path("proj")));
        EXPECT_EQ(run(withWindow, FinderScripts::frontWindowOrDesktopScript(term)), "WINDOW");
        expectAligned(withWindow.model, windowOn(withWindow.model, path("proj")).id, term, expectedOrder(term, path("proj")));
        expectUntouched(withWindow.model, FinderModel::kDesktopWindowId);
    }
}

TEST_F(GeneratedScripts, DesktopScriptFillsColumnsFromTheTopRight) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        MemoryHost host(desktop());
        ASSERT_TRUE(host.model.openFolder(path("proj")));
        EXPECT_EQ(run(host, FinderScripts::desktopScript(term)), "OK");
        expectAligned(host.model, FinderModel::kDesktopWindowId, term, expectedOrder(term, desktop()));
        expectUntouched(host.model, windowOn(host.model, path("proj")).id);
        const auto icons = *host.model.iconGrid(FinderModel::kDesktopWindowId);
        ASSERT_EQ(icons.size(), 4u);
        // The first column is at the right edge and fills downwards in steps of 100: the four
        // icons have y 50, 150, 250 and 350, all at x 1390.
        EXPECT_EQ(std::make_pair(icons[0].x, icons[0].y), std::make_pair(1390, 50));
        EXPECT_EQ(std::make_pair(icons[3].x, icons[3].y), std::make_pair(1390, 350));
    }
}

TEST_F(GeneratedScripts, EverythingScriptGoesOnPastAWindowThatFails) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        MemoryHost host(desktop());
        // Every round makes the folder again, since the round before removed it.
        const std::string gone = makeFolder("gone");
        ASSERT_TRUE(host.model.openFolder(path("proj")));
        // The failing window is opened between two good ones, so whichever end the script starts
        // from, a good window still comes after it.
        ASSERT_TRUE(host.model.openFolder(gone));
        ASSERT_TRUE(host.model.openFolder(path("other")));
        std::filesystem::remove(gone);  // its window stays open on nothing

        EXPECT_EQ(run(host, FinderScripts::everythingScript(term)), "OK");
        expectAligned(host.model, FinderModel::kDesktopWindowId, term, expectedOrder(term, desktop()));
        expectAligned(host.model, windowOn(host.model, path("proj")).id, term, expectedOrder(term, path("proj")));
        expectAligned(host.model, windowOn(host.model, path("other")).id, term, Names{"only.txt"});
        expectUntouched(host.model, windowOn(host.model, gone).id);
    }
}

// A window on a named folder takes that folder's term; the desktop and every
// other window the global one; a window on nothing is passed over.
TEST_F(GeneratedScripts, EverythingByFolderScriptAlignsNamedFoldersByTheirOwnTerm) {
    const std::size_t count = std::size(kTerms);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string term = kTerms[i];
        // The next term in the list, wrapping at the end: for "size", index 4, it is index 0,
        // "name". It therefore differs from the global term in each round.
        const std::string own = kTerms[(i + 1) % count];
        // Differs from own in each round, so mixing up the two named folders would show. For the
        // term "name", own is "kind" and this is "name" again.
        const std::string quoted = own == "name" ? "kind" : "name";
        SCOPED_TRACE(term + ", own " + own);
        MemoryHost host(desktop());
        const std::string gone = makeFolder("gone");
        // The folder's name holds double quotes and a backslash, which must be escaped to survive
        // inside a script's string literal.
        const std::string odd = makeFolder("say \"hi\" \\ there");
        makeFile("say \"hi\" \\ there/only.txt", "x");
        ASSERT_TRUE(host.model.openFolder(path("proj")));
        ASSERT_TRUE(host.model.openFolder(gone));
        ASSERT_TRUE(host.model.openFolder(odd));
        ASSERT_TRUE(host.model.openFolder(path("other")));
        std::filesystem::remove(gone);

        // The missing folder has an entry of its own as well, so naming it must not stop the
        // script before the remaining windows.
        const std::string script =
            FinderScripts::everythingByFolderScript(term, {{path("proj"), own}, {odd, quoted}, {gone, own}});
        EXPECT_EQ(run(host, script), "OK");
        expectAligned(host.model, FinderModel::kDesktopWindowId, term, expectedOrder(term, desktop()));
        expectAligned(host.model, windowOn(host.model, path("proj")).id, own, expectedOrder(own, path("proj")));
        expectAligned(host.model, windowOn(host.model, odd).id, quoted, Names{"only.txt"});
        expectAligned(host.model, windowOn(host.model, path("other")).id, term, Names{"only.txt"});
        expectUntouched(host.model, windowOn(host.model, gone).id);
    }
}

TEST_F(GeneratedScripts, OpenFolderScriptOpensWaitsAndAlignsThatFolder) {
    for (const std::string term : kTerms) {
        // Both spellings of the folder must find the same window, with and without the closing
        // slash.
        for (const std::string& given : {path("proj"), path("proj") + "/"}) {
            SCOPED_TRACE(term + " for " + given);
            MemoryHost host(desktop());
            // Another application is put in front so that the script's activation of Finder can be
            // seen.
            host.model.setFrontmostApplication("com.example.editor");
            // Opened before the other folder, this window lies behind it and has to be brought
            // forward by the script.
            ASSERT_TRUE(host.model.openFolder(path("proj")));
            ASSERT_TRUE(host.model.openFolder(path("other")));

            EXPECT_EQ(run(host, FinderScripts::openFolderScript(given, term)), "OK");
            EXPECT_EQ(host.model.frontmostApplication(), kFinderBundleId);
            // Exactly one wait of one second is asked for, even though the window was already
            // open.
            EXPECT_EQ(host.delays, std::vector<double>{1.0});
            ASSERT_EQ(host.model.windows().size(), 2u);  // brought to the front, not opened twice
            EXPECT_EQ(host.model.windows().front().target, path("proj"));
            expectAligned(host.model, host.model.windows().front().id, term, expectedOrder(term, path("proj")));
            expectUntouched(host.model, windowOn(host.model, path("other")).id);
        }
    }
}

TEST_F(GeneratedScripts, OpenFolderScriptFallsBackToTheFrontWindowWhenNoTargetMatches) {
    // Finder reports a window's folder by its real path, so a path through a
    // symbolic link matches no window; the script then aligns the front one.
    ASSERT_EQ(::symlink(path("proj").c_str(), path("link").c_str()), 0);
    MemoryHost host(desktop());
    // This window gives the fallback a wrong candidate: it would be aligned if the newly opened
    // one did not come to the front.
    ASSERT_TRUE(host.model.openFolder(path("other")));
    EXPECT_EQ(run(host, FinderScripts::openFolderScript(path("link"), "size")), "OK");
    EXPECT_EQ(host.model.windows().front().target, path("proj"));
    expectAligned(host.model, host.model.windows().front().id, "size", expectedOrder("size", path("proj")));
    expectUntouched(host.model, windowOn(host.model, path("other")).id);
}

TEST_F(GeneratedScripts, OpenFolderScriptFailsForAMissingFolder) {
    MemoryHost host(desktop());
    // The host is called directly, because the fixture's run() would count the expected error as a
    // test failure.
    const ScriptOutcome outcome = host.run(FinderScripts::openFolderScript(path("missing"), "name"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, ScriptError::Kind::runtime);
    // The opening statement is on the script's third line. Failing there means that neither the
    // delay nor any alignment is reached, as the empty lists below confirm.
    EXPECT_EQ(outcome.error->line, 3);
    EXPECT_NE(outcome.error->message.find(path("missing")), std::string::npos);
    EXPECT_TRUE(host.model.windows().empty());
    EXPECT_TRUE(host.delays.empty());
}

TEST_F(GeneratedScripts, OpenedFolderScriptAlignsOnlyTheMatchingWindow) {
    for (const std::string term : kTerms) {
        SCOPED_TRACE(term);
        MemoryHost host(desktop());
        const std::string third = makeFolder("third");
        // The wanted folder is opened first and so ends up rearmost; a script that simply took the
        // front window would be caught.
        for (const std::string& folder : {path("proj"), path("other"), third}) ASSERT_TRUE(host.model.openFolder(folder));

        EXPECT_EQ(run(host, FinderScripts::openedFolderScript(path("proj"), term)), "OK");
        expectAligned(host.model, windowOn(host.model, path("proj")).id, term, expectedOrder(term, path("proj")));
        expectUntouched(host.model, windowOn(host.model, path("other")).id);
        expectUntouched(host.model, windowOn(host.model, third).id);
        expectUntouched(host.model, FinderModel::kDesktopWindowId);
    }
    MemoryHost host(desktop());
    ASSERT_TRUE(host.model.openFolder(path("proj")));
    // Without a matching window this script still answers OK but leaves the front window alone,
    // unlike openFolderScript, which falls back to it.
    EXPECT_EQ(run(host, FinderScripts::openedFolderScript(path("elsewhere"), "name")), "OK");
    expectUntouched(host.model, host.model.windows().front().id);
}

TEST_F(GeneratedScripts, WindowPathsJoinsRealPathsInWindowOrder) {
    MemoryHost host(desktop());
    EXPECT_EQ(run(host, FinderScripts::windowPathsScript()), "");

    const std::string gone = makeFolder("gone");
    // The answer runs front to back, so it is the reverse of this order. The root folder is
    // included because its path already ends in a slash and must not get a second one.
    for (const std::string& folder : {path("proj"), gone, path("other"), std::string("/")}) {
        ASSERT_TRUE(host.model.openFolder(folder));
    }
    EXPECT_EQ(run(host, FinderScripts::windowPathsScript()),
              "/|||" + path("other") + "/|||" + gone + "/|||" + path("proj") + "/");
    std::filesystem::remove(gone);  // a window whose folder is gone is skipped
    EXPECT_EQ(run(host, FinderScripts::windowPathsScript()), "/|||" + path("other") + "/|||" + path("proj") + "/");
}

}  // namespace
}  // namespace quorvel::finder::test
