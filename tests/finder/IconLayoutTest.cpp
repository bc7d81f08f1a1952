// How "clean up" orders and places icons, and how a window keeps them.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FinderTestSupport.h"
#include "finder/FinderModel.h"
#include "finder/IconLayout.h"
#include "finder/TextRules.h"

namespace quorvel::finder::test {
namespace {

using Names = std::vector<std::string>;

// Runs of digits compare by value, so 2 comes before 10, and case matters only as a tie-break: "A"
// precedes "a" when nothing else differs. The 20-digit numbers exceed 64 bits, so a comparison
// that converted them to integers would fail here. Letters beyond ASCII fold as well, which puts
// "Été" before "étéz".
TEST(NameOrder, IsNumericAwareAndIgnoresCase) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"file2", "file10", -1},     {"File2", "file10", -1},      {"img9.png", "img10.png", -1},
        {"a 9", "a 10", -1},         {"abc", "ABD", -1},           {"Zeta", "apple", 1},
        {"\u00c9t\u00e9", "\u00e9t\u00e9z", -1},               {"x2", "x02", -1},  // equal numbers: fewer zeros first
        {"A", "a", -1},              {"a", "a", 0},                {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int order = compareNames(NameKey(c.a), NameKey(c.b));
        // Only the sign of the answer is relied on, so it is reduced to -1, 0 or 1. The swapped
        // call must give the opposite sign, which a sort needs for a consistent order.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int reverse = compareNames(NameKey(c.b), NameKey(c.a));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
    }
}

// Size, modified and created are three integers in a row, so swapping them compiles without
// complaint. The times are small numbers that matter only relative to each other.
FolderEntry entry(std::string name, bool folder, std::int64_t size, std::int64_t modified, std::int64_t created,
                  std::string kind) {
    return FolderEntry{std::move(name), folder, size, modified, created, std::move(kind)};
}

TEST(SortEntries, EachCriterionOrdersAndBreaksTiesByName) {
    const std::vector<FolderEntry> entries{
        entry("b", false, 10, 300, 100, "plain text document"), entry("a10", false, 10, 300, 200, "PNG image"),
        entry("a9", false, 50, 100, 300, "plain text document"), entry("Docs", true, 4096, 500, 50, "Folder"),
        entry("Archive", true, 64, 100, 300, "Folder"),
    };
    // Dates run newest first and sizes largest first, with ties going to the name: a10 and b were
    // both modified at 300, so a10 leads. Under size, folders follow name order, which is why
    // Archive with 64 precedes Docs with 4096.
    struct Case {
        ArrangeBy by;
        Names order;
    } cases[] = {
        {ArrangeBy::name, {"a9", "a10", "Archive", "b", "Docs"}},
        {ArrangeBy::kind, {"Archive", "Docs", "a9", "b", "a10"}},
        {ArrangeBy::modificationDate, {"Docs", "a10", "b", "a9", "Archive"}},
        {ArrangeBy::creationDate, {"a9", "Archive", "a10", "b", "Docs"}},
        {ArrangeBy::size, {"a9", "a10", "b", "Archive", "Docs"}},  // folders after files, whatever their size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(termOf(c.by)));
        std::vector<FolderEntry> sorted = entries;
        // Each round sorts a fresh copy, so no criterion profits from the order the previous one
        // left.
        sortEntries(sorted, c.by);
        Names names;
        for (const FolderEntry& e : sorted) names.push_back(e.name);
        EXPECT_EQ(names, c.order);
    }
}

class Layout : public TempHome {};

TEST_F(Layout, HiddenEntriesAreLeftOutAndLinksCountAsWhatTheyPointTo) {
    makeFolder("f/Sub");
    makeFile("f/.DS_Store", "x");
    makeFolder("f/.git");
    makeFile("f/visible.txt", "x");
    ASSERT_EQ(::symlink(path("f/Sub").c_str(), path("f/SubLink").c_str()), 0);
    ASSERT_EQ(::symlink(path("f/nowhere").c_str(), path("f/dangling").c_str()), 0);

    const auto entries = readFolder(path("f"), ArrangeBy::kind);
    ASSERT_TRUE(entries);
    std::map<std::string, std::string> kinds;
    for (const FolderEntry& e : *entries) kinds[e.name] = e.kind;
    // The four are Sub, SubLink, visible.txt and dangling; the two dot names are gone. The count
    // has to come before the lookups below, because operator[] adds a missing key.
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds["Sub"], "Folder");
    EXPECT_EQ(kinds["SubLink"], "Folder");
    EXPECT_EQ(kinds["visible.txt"], "plain text document");
    // Only the presence of the dangling link is checked; its kind is left open.
    EXPECT_EQ(kinds.count("dangling"), 1u);
    EXPECT_FALSE(readFolder(path("missing"), ArrangeBy::name));
}

TEST_F(Layout, WindowsFillRowsAndTheDesktopFillsColumnsFromTheRight) {
    // Ten files are enough to spill over in both layouts, and n10 sorts last only because names
    // compare by number.
    for (int i = 1; i <= 10; ++i) makeFile("f/n" + std::to_string(i), "x");
    const auto window = cleanUpLayout(path("f"), ArrangeBy::name, GridOrigin::windowTopLeftByRows);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->size(), 10u);
    EXPECT_EQ((*window)[0], (IconPosition{"n1", 50, 50}));
    // Cells are 100 apart and start at 50, so the eighth icon sits at 50 + 7 * 100 = 750. That
    // fills the row, and n9 starts the next one at y 150.
    EXPECT_EQ((*window)[7], (IconPosition{"n8", 750, 50}));
    EXPECT_EQ((*window)[8], (IconPosition{"n9", 50, 150}));

    const auto desktop = cleanUpLayout(path("f"), ArrangeBy::name, GridOrigin::desktopTopRightByColumns);
    ASSERT_TRUE(desktop);
    EXPECT_EQ((*desktop)[0], (IconPosition{"n1", 1390, 50}));
    // A desktop column holds nine icons: the ninth is at 50 + 8 * 100 = 850, and n10 moves one
    // column left, from x 1390 to 1290.
    EXPECT_EQ((*desktop)[8], (IconPosition{"n9", 1390, 850}));
    EXPECT_EQ((*desktop)[9], (IconPosition{"n10", 1290, 50}));
}

TEST_F(Layout, AnArrangedWindowStaysInOrderAndAnUnarrangedOneKeepsItsIcons) {
    makeFile("f/b.txt", "x");
    makeFile("f/d.txt", "x");
    FinderModel model(desktop());
    const auto id = model.openFolder(path("f"));
    ASSERT_TRUE(id);
    ASSERT_FALSE(model.setArrangement(*id, ArrangeBy::name));
    // The file arrives after the arrangement was set, so the grid has to be worked out from the
    // folder's present contents to place it first.
    makeFile("f/a.txt", "x");
    auto shown = model.iconGrid(*id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(namesOf(*shown), (Names{"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ((*shown)[0], (IconPosition{"a.txt", 50, 50}));

    // Cleaned up once, not arranged: icons stay put, a new one takes the
    // first free cell, and a removed one frees its cell.
    ASSERT_FALSE(model.setArrangement(*id, std::nullopt));
    // This fixes a at x 50, b at 150 and d at 250, the starting point for the changes below.
    ASSERT_FALSE(model.cleanUp(*id, ArrangeBy::name));
    std::filesystem::remove(path("f/a.txt"));
    makeFile("f/c.txt", "x");
    shown = model.iconGrid(*id);
    ASSERT_TRUE(shown);
    // c.txt gets the cell at x 50 that a.txt left, yet comes last in the list: kept icons precede
    // new ones, so list order is not screen order.
    EXPECT_EQ(*shown, (std::vector<IconPosition>{{"b.txt", 150, 50}, {"d.txt", 250, 50}, {"c.txt", 50, 50}}));
}

TEST_F(Layout, OpeningBringsAnOpenFolderToTheFrontAndRefusesWhatIsNoFolder) {
    FinderModel model(desktop());
    const auto first = model.openFolder(makeFolder("one"));
    const auto second = model.openFolder(makeFolder("two"));
    // The trailing slash must not make this a different folder, or a third window would open.
    const auto again = model.openFolder(path("one") + "/");
    ASSERT_TRUE(first && second && again);
    EXPECT_EQ(*again, *first);
    ASSERT_EQ(model.windows().size(), 2u);
    // The front window is at index 0. Without the reopening, "two" would still be there.
    EXPECT_EQ(model.windows()[0].target, path("one"));
    EXPECT_EQ(model.windows()[1].target, path("two"));
    EXPECT_FALSE(model.openFolder(path("missing")));
    EXPECT_FALSE(model.openFolder(makeFile("file.txt", "x")));
    // A refused open must leave the window list as it was.
    EXPECT_EQ(model.windows().size(), 2u);
}

}  // namespace
}  // namespace quorvel::finder::test
