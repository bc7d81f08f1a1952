// xfdesktop's positions file: reading, the grid, and the order it is filled in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktops/xfce/XfdesktopIconFile.h"

namespace quorvel::xfce {
namespace {

using ::testing::ElementsAre;

// Checks the steps behind arranging the desktop: text becomes cells and cells become text, the
// file's name and the icon size give the number of rows, and the icons then fill that grid column
// by column.
TEST(XfdesktopIconFile, ReadsCompleteGroupsAndWritesThemBack) {
    const std::string text =
        "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n"
        "[/d/a b]\nrow=3\ncol=1\n\n"
        "[/d/no column]\nrow=2\n\n"
        "[Trash]\ncol=0\nrow=12\n\n"
        "[/d/bad]\nrow=-1\ncol=x\n";
    const auto cells = parseIconCells(text);
    // The key order inside a group is free, but a group without both numbers, or with a negative
    // or unreadable one, is dropped.
    EXPECT_THAT(cells, ElementsAre(IconCell{"/d/a b", 3, 1}, IconCell{"Trash", 12, 0}));
    EXPECT_EQ(parseIconCells(iconCellsText(cells)), cells);
}

TEST(XfdesktopIconFile, TheGridAreaAndRowsComeFromTheFileNameAndIconSize) {
    EXPECT_EQ(areaHeightFromFileName("icons.screen0-1008x752.rc"), 752);
    EXPECT_EQ(areaHeightFromFileName("icons.screen.latest.rc"), std::nullopt);
    EXPECT_EQ(gridRows(752, 48), 7);  // as xfdesktop --arrange fills a 1024x768 screen
    EXPECT_EQ(gridRows(1064, 48), 10);
    EXPECT_EQ(gridRows(752, 96), 3);
    // An area lower than one icon still gives one row.
    EXPECT_EQ(gridRows(10, 48), 1);
}

TEST(XfdesktopIconFile, ArrangingFillsColumnsFromTheTopLeftWithItsOwnIconsFirst) {
    const std::vector<IconCell> current{{"/home/u/Desktop/z", 0, 0}, {"Trash", 0, 1}, {"/home/u", 1, 0},
                                        {"/home/u/Desktop/gone", 4, 4}};
    const auto cells = arrangedCells(current, "/home/u/Desktop", {"c", "b", "a"}, 2);
    // Own icons keep their order by column, then row. With 2 rows, "a" at index 4 gets row 0,
    // column 2; "z" and "gone" are not listed, so they vanish.
    EXPECT_THAT(cells, ElementsAre(IconCell{"/home/u", 0, 0}, IconCell{"Trash", 1, 0},
                                   IconCell{"/home/u/Desktop/c", 0, 1}, IconCell{"/home/u/Desktop/b", 1, 1},
                                   IconCell{"/home/u/Desktop/a", 0, 2}));
}

}  // namespace
}  // namespace quorvel::xfce
