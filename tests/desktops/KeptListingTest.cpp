// What a long-lived reader answers again without asking the program, and
// what it has heard that makes it ask again. Objects stand for the bus's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/session/KeptListing.h"

namespace quorvel::session {
namespace {

using Held = KeptListing::Held;

Held object() { return std::make_shared<int>(0); }

constexpr unsigned kProcess = 42;

// A program with two windows of the same title on folders of the same name, both read from their path bars.
struct World {
    World() {
        kept.listed(kProcess, application.get(), program.get(), 2, {documents, work},
                    {{0, "Documents", true, {}}, {1, "Documents", false, {10, 10, 800, 600}}});
        kept.folderRead(0, FolderWidget::pathBar, {documentsBar, documentsButton}, std::string("/home/u/Documents"));
        kept.folderRead(1, FolderWidget::pathBar, {workBar}, std::string("/home/u/Work/Documents"));
    }
    void listAgain() {
        kept.listed(kProcess, application.get(), program.get(), 2, {documents, work},
                    {{0, "Documents", true, {}}, {1, "Documents", false, {}}});
    }
    std::optional<std::string> folder(int handle) const {
        auto answer = kept.folder(handle, FolderWidget::pathBar);
        if (!answer) return std::nullopt;
        if (!*answer) return "(error)";
        return **answer;
    }

    Held application = object(), program = object(), documents = object(), work = object();
    Held documentsBar = object(), documentsButton = object(), workBar = object();
    Held otherApplication = object(), elsewhere = object();
    KeptListing kept;
};

TEST(KeptListingTest, WhileNothingIsHeardTheListingAndItsFoldersAnswerAgain) {
    World world;
    KeptListing& kept = world.kept;
    ASSERT_TRUE(kept.windows(kProcess));
    EXPECT_EQ(kept.windows(kProcess)->size(), 2u);
    EXPECT_EQ(world.folder(0), "/home/u/Documents");
    EXPECT_EQ(world.folder(1), "/home/u/Work/Documents");
    EXPECT_EQ(kept.folder(0, FolderWidget::locationEntry), std::nullopt);  // never read from that widget
    EXPECT_FALSE(kept.windows(7));                                        // another program's windows
    EXPECT_EQ(kept.program(), world.program.get());
    EXPECT_TRUE(kept.titlesRepeat());
    // What another program says is not about these windows.
    const std::size_t heard = kept.heardSoFar();
    kept.heard(world.elsewhere.get(), world.otherApplication.get(), false);
    EXPECT_TRUE(kept.windows(kProcess));
    EXPECT_EQ(kept.heardSoFar(), heard);
    EXPECT_EQ(world.folder(1), "/home/u/Work/Documents");
}

// Each row: what was heard, and what is still answered without asking.
TEST(KeptListingTest, WhatIsHeardDropsWhatItCouldHaveChanged) {
    struct Case {
        const char* what;
        Held World::*source;  // none: an object never seen
        bool aboutWindows;
        bool windowsKept;
        std::optional<std::string> first;   // the Documents window's folder
        std::optional<std::string> second;  // the Work/Documents window's folder
    };
    const std::optional<std::string> none;
    const std::vector<Case> cases{
        {"a title or a state of a frame", &World::documents, false, false, none, "/home/u/Work/Documents"},
        {"a frame that went", &World::work, true, false, "/home/u/Documents", none},
        {"its path bar's buttons changed", &World::documentsBar, false, true, none, "/home/u/Work/Documents"},
        {"one of its buttons was checked", &World::documentsButton, false, true, none, "/home/u/Work/Documents"},
        {"a window came", nullptr, true, false, "/home/u/Documents", "/home/u/Work/Documents"},
        {"the program's list of windows", &World::program, false, false, "/home/u/Documents", "/home/u/Work/Documents"},
        // Its source can't be placed: nothing kept can be trusted.
        {"something else of the program's", &World::elsewhere, false, false, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        const Held stranger = object();
        world.kept.heard(c.source != nullptr ? (world.*c.source).get() : stranger.get(), world.application.get(),
                         c.aboutWindows);
        EXPECT_EQ(world.kept.heardSoFar(), 1u);  // a read around it is not kept
        EXPECT_EQ(static_cast<bool>(world.kept.windows(kProcess)), c.windowsKept);
        // The next listing finds the same frames: what was dropped is read again, the rest is kept.
        world.listAgain();
        EXPECT_EQ(world.folder(0), c.first);
        EXPECT_EQ(world.folder(1), c.second);
    }
}

TEST(KeptListingTest, ANewListingKeepsTheFoldersOfTheFramesStillThereUnderTheirNewHandles) {
    World world;
    KeptListing& kept = world.kept;
    const Held opened = object();
    kept.listed(kProcess, world.application.get(), world.program.get(), 2, {opened, world.work},
                {{0, "Music", true, {}}, {1, "Documents", false, {}}});
    EXPECT_EQ(world.folder(0), std::nullopt);  // a window never read is read
    EXPECT_EQ(world.folder(1), "/home/u/Work/Documents");
    EXPECT_FALSE(kept.titlesRepeat());
    // A read that failed is kept as such, and dropped as any other.
    kept.folderRead(0, FolderWidget::pathBar, {world.documentsBar},
                    PlatformError::withMessage("its path bar shows no whole path"));
    EXPECT_EQ(world.folder(0), "(error)");
    kept.heard(world.documentsBar.get(), world.application.get(), false);
    EXPECT_EQ(world.folder(0), std::nullopt);
    // Another program's listing starts afresh.
    kept.listed(7, world.otherApplication.get(), world.elsewhere.get(), 1, {world.work}, {{0, "Documents", false, {}}});
    EXPECT_EQ(world.folder(0), std::nullopt);
    kept.forgetAll();
    EXPECT_FALSE(kept.windows(7));
    EXPECT_EQ(kept.program(), nullptr);
}

}  // namespace
}  // namespace quorvel::session
