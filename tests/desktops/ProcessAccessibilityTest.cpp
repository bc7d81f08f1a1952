// What quorvel-atspi answers, as the backends see it: a stand-in reader (a
// shell script) plays the accessibility bus.
#include <sys/stat.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/session/ProcessAccessibility.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::session {
namespace {

using ::testing::HasSubstr;

class ProcessAccessibilityTest : public finder::test::TempHome {
protected:
    // A reader that records its arguments and answers with the script's body.
    std::string reader(const std::string& body) {
        const std::string file = path("reader.sh");
        std::ofstream(file) << "#!/bin/sh\necho \"$@\" >> " << path("asked") << "\n" << body;
        ::chmod(file.c_str(), 0755);
        return file;
    }
    std::string asked() {
        std::ifstream in(path("asked"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ProcessAccessibilityTest, OneListingGivesEachWindowItsFolderUntilAControlIsPressed) {
    ProcessAccessibility bus(FolderWidget::pathBar, reader(R"(
case "$1" in
windows) printf '0\t0\t1\t2\t640\t480\t+/home/u/Work/Documents\tDocuments\n'
         printf '1\t1\t5\t6\t7\t8\t-its path bar shows no whole path\tnotes - a\ttab\n' ;;
folder) echo /home/u ;;
press) exit 0 ;;
esac)"));

    auto windows = bus.windowsOf(42);

    ASSERT_TRUE(windows) << windows.error().localizedDescription;
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0].title, "Documents");
    EXPECT_FALSE((*windows)[0].active);
    EXPECT_EQ((*windows)[0].rect.width, 640);
    EXPECT_EQ((*windows)[1].title, "notes - a\ttab");  // the title is last and may hold anything
    EXPECT_TRUE((*windows)[1].active);
    EXPECT_EQ(asked(), "windows 42 pathbar\n");
    EXPECT_EQ(bus.folderShown(0, FolderWidget::pathBar).value(), "/home/u/Work/Documents");
    auto unreadable = bus.folderShown(1, FolderWidget::pathBar);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().localizedDescription, "its path bar shows no whole path");
    EXPECT_EQ(asked(), "windows 42 pathbar\n");  // no second run for what the listing read

    // After a press the window may show another folder: asked again, naming the window by handle and title.
    ASSERT_FALSE(bus.press(0, {Control::Kind::menuItem, {"View", "Reload"}}));
    EXPECT_EQ(bus.folderShown(0, FolderWidget::pathBar).value(), "/home/u");
    EXPECT_EQ(asked(), "windows 42 pathbar\npress 42 0 Documents menu View Reload\nfolder 42 0 Documents pathbar\n");
    EXPECT_FALSE(bus.folderShown(7, FolderWidget::pathBar));
}

TEST_F(ProcessAccessibilityTest, WhatTheReaderSaysWhenItFailsIsTheError) {
    ProcessAccessibility failing(FolderWidget::locationEntry,
                                 reader("echo 'The window \u201cDocuments\u201d is no longer there.' >&2\nexit 1\n"));
    auto windows = failing.windowsOf(42);
    ASSERT_FALSE(windows);
    EXPECT_EQ(windows.error().localizedDescription, "The window \u201cDocuments\u201d is no longer there.");

    ProcessAccessibility missing(FolderWidget::locationEntry, path("no-such-reader"));
    auto none = missing.windowsOf(42);
    ASSERT_FALSE(none);
    EXPECT_THAT(none.error().localizedDescription, HasSubstr("Can't read the accessibility bus"));
}

}  // namespace
}  // namespace quorvel::session
