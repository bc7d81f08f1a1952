// The status item on Qt's offscreen platform: its menu as QActions, its icon.

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QTemporaryDir>

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop/TrayStatusBar.h"

namespace quorvel {
namespace {

// The tests build Menu values, have TrayStatusItem turn them into real QMenu actions, and read
// those QActions back. Every item points at a target that records the tags it receives, so a test
// can tell which choice got through. A triggered action delivers its tag only once the event loop
// runs, so processEvents comes before a tag is expected. Tests of the whole item set a button
// action and emit the menu's aboutToShow in place of a user's click. The last test skips menus and
// reads the tray icon's pixels against the palette.
class RecordingTarget : public MenuTarget {
public:
    void performAction(const MenuItem& sender) override { tags.push_back(sender.tag); }
    std::vector<std::int64_t> tags;
};

// Every item carries the same action name, so a recorded choice is told apart by its tag alone.
// Shortcuts and submenus are left unset; a test adds them to the returned item before rendering.
MenuItem itemFor(const std::shared_ptr<RecordingTarget>& target, std::string title, std::int64_t tag,
                 int state = kControlStateOff) {
    MenuItem item;
    item.title = std::move(title);
    item.action = "choose:";
    item.tag = tag;
    item.state = state;
    item.target = target;
    return item;
}

TEST(TrayMenu, RendersTitlesCheckMarksSeparatorsSubmenusAndShortcuts) {
    auto target = std::make_shared<RecordingTarget>();
    auto submenu = std::make_shared<Menu>();
    submenu->items = {itemFor(target, "Name", 10, kControlStateOn), itemFor(target, "Kind", 11)};
    Menu menu;
    menu.items.push_back(itemFor(target, "Align", 1));
    menu.items.push_back(MenuItem::separator());
    MenuItem sort = itemFor(target, "Sort by", 2);
    sort.submenu = submenu;
    menu.items.push_back(sort);
    MenuItem quit = itemFor(target, "Quit", 3);
    quit.keyEquivalent = "q";
    menu.items.push_back(quit);
    MenuItem header;  // no action: auto-enabling switches it off
    header.title = "Header";
    menu.items.push_back(header);

    QMenu view;
    TrayStatusItem::render(menu, view);
    const auto actions = view.actions();
    // Stops the test here on a wrong count, since the lines below index up to actions[4].
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "Align");
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_NE(actions[2]->menu(), nullptr);
    const auto sorts = actions[2]->menu()->actions();
    ASSERT_EQ(sorts.size(), 2);
    EXPECT_TRUE(sorts[0]->isCheckable() && sorts[0]->isChecked());
    EXPECT_FALSE(sorts[1]->isChecked());
    // The item holds the bare letter "q"; rendering adds the Ctrl modifier.
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(actions[3]->isEnabled());
    EXPECT_FALSE(actions[4]->isEnabled());
}

TEST(TrayMenu, ChoosingAnItemReachesItsTargetAfterTheMenuClosedAndNotWhenTheTargetIsGone) {
    auto target = std::make_shared<RecordingTarget>();
    auto gone = std::make_shared<RecordingTarget>();
    Menu menu;
    menu.items = {itemFor(target, "Kept", 7), itemFor(gone, "Gone", 8)};
    QMenu view;
    TrayStatusItem::render(menu, view);
    const auto actions = view.actions();
    // Dropped only after rendering, so the action for tag 8 already exists when its target's last
    // owner in the test lets go.
    gone.reset();

    actions[0]->trigger();
    EXPECT_TRUE(target->tags.empty());  // not from inside the menu's own signal
    actions[1]->trigger();
    // Runs what both triggers queued. The exact match below wants a single 7: a second delivery,
    // or an 8 landing on the wrong target, would fail it.
    QCoreApplication::processEvents();
    EXPECT_THAT(target->tags, ::testing::ElementsAre(7));
}

TEST(TrayMenu, OpeningTheMenuRunsTheButtonActionWhichFillsIt) {
    auto target = std::make_shared<RecordingTarget>();
    TrayStatusBar bar("/nonexistent");
    // The bar hands out a general status item; the cast reaches the Qt side, such as menuView and
    // shutdown.
    auto item = std::dynamic_pointer_cast<TrayStatusItem>(bar.statusItemWithLength(kVariableStatusItemLength));
    ASSERT_TRUE(item);
    int builds = 0;
    // The lambda captures by reference, so builds, target and item must outlive its last run. It
    // sets a menu and clicks while already running as the button's action; that inner click has to
    // show the menu rather than start the action again, or the count would run ahead of the
    // openings.
    item->setButtonAction([&] {
        ++builds;
        auto menu = std::make_shared<Menu>();
        menu->items = {itemFor(target, "Build " + std::to_string(builds), builds)};
        item->setMenu(menu);
        item->performClick();
        item->setMenu(nullptr);  // the core detaches on a later turn; here at once
    });
    // The second round shows that an opening replaces the earlier content: still one action, now
    // titled "Build 2". It also shows that detaching the menu inside the action leaves the filled
    // view as it was.
    for (int opening = 1; opening <= 2; ++opening) {
        // Qt emits this signal just before a menu appears, so emitting it by hand stands for an
        // opening without any popup.
        emit item->menuView()->aboutToShow();
        const auto actions = item->menuView()->actions();
        ASSERT_EQ(actions.size(), 1);
        EXPECT_EQ(actions[0]->text().toStdString(), "Build " + std::to_string(opening));
    }
    item->shutdown();
    item->setButtonToolTip("after shutdown");  // harmless once the Qt objects are gone
}

TEST(TrayMenu, RenderingAgainKeepsEveryActionAndAddsOrRemovesOnlyWhatChanged) {
    auto target = std::make_shared<RecordingTarget>();
    // Builds the same four top-level places each time; only the favourites and Align's check mark
    // vary. A checkedTag of 0 matches no item and leaves Align unchecked.
    const auto menuWith = [&](std::vector<std::string> favourites, int checkedTag) {
        auto favouritesMenu = std::make_shared<Menu>();
        for (std::size_t i = 0; i < favourites.size(); ++i) {
            // Tags start at 100 to stay clear of the top-level tags 1 to 3.
            favouritesMenu->items.push_back(itemFor(target, favourites[i], 100 + static_cast<int>(i)));
        }
        Menu menu;
        menu.items.push_back(itemFor(target, "Align", 1, checkedTag == 1 ? kControlStateOn : kControlStateOff));
        MenuItem folders = itemFor(target, "Favourites", 2);
        folders.submenu = favouritesMenu;
        menu.items.push_back(folders);
        menu.items.push_back(MenuItem::separator());
        menu.items.push_back(itemFor(target, "Quit", 3));
        return menu;
    };
    QMenu view;
    TrayStatusItem::render(menuWith({"Projects"}, 0), view);
    // These lists hold pointers, so comparing them later checks that the very same QAction objects
    // are in the same order, not merely that the texts agree.
    const QList<QAction*> first = view.actions();
    const QList<QAction*> firstFavourites = first[1]->menu()->actions();

    TrayStatusItem::render(menuWith({"Projects", "Music"}, 1), view);
    EXPECT_EQ(view.actions(), first);
    const QList<QAction*> favourites = first[1]->menu()->actions();
    ASSERT_EQ(favourites.size(), 2);
    // "Projects" keeps its action while "Music" is added behind it.
    EXPECT_EQ(favourites[0], firstFavourites[0]);
    EXPECT_EQ(favourites[1]->text(), "Music");
    EXPECT_TRUE(first[0]->isChecked());

    TrayStatusItem::render(menuWith({}, 0), view);
    EXPECT_EQ(view.actions(), first);
    // An emptied submenu stays attached to its action; only its entries go.
    EXPECT_TRUE(first[1]->menu()->actions().isEmpty());
    EXPECT_FALSE(first[0]->isChecked());

    // A different kind at a place replaces the action there.
    Menu shorter;
    // Place 1 held the Favourites submenu and now holds a separator, while places 2 and 3
    // disappear. Only first[0] is compared afterwards, because the other old pointers may no
    // longer be valid.
    shorter.items = {itemFor(target, "Align", 1), MenuItem::separator()};
    TrayStatusItem::render(shorter, view);
    ASSERT_EQ(view.actions().size(), 2);
    EXPECT_EQ(view.actions()[0], first[0]);
    EXPECT_TRUE(view.actions()[1]->isSeparator());
}

TEST(TrayMenu, AnActionKeptAcrossRenderingsDeliversOnlyTheItemItShowsNow) {
    auto target = std::make_shared<RecordingTarget>();
    QMenu view;
    // All three renderings reuse one action. If each added its own delivery without dropping the
    // last, a single trigger would record 1, 2, 3 instead of just 3.
    for (const int tag : {1, 2, 3}) {
        Menu menu;
        menu.items = {itemFor(target, "Align", tag)};
        TrayStatusItem::render(menu, view);
    }
    ASSERT_EQ(view.actions().size(), 1);
    view.actions()[0]->trigger();
    QCoreApplication::processEvents();
    EXPECT_THAT(target->tags, ::testing::ElementsAre(3));
}

TEST(TrayMenu, TitlesShowAmpersandsAndControlCharactersAsThemselves) {
    auto target = std::make_shared<RecordingTarget>();
    auto submenu = std::make_shared<Menu>();
    Menu menu;
    // In a Qt action text a single "&" marks a mnemonic and "&&" shows one ampersand. The third
    // item gets a submenu below, so titles of submenu entries are covered too.
    menu.items = {itemFor(target, "Tom & Jerry", 1), itemFor(target, "line\nfeed\x1b[2J", 2),
                  itemFor(target, "R&D", 3)};
    menu.items[2].submenu = submenu;
    QMenu view;
    TrayStatusItem::render(menu, view);
    const auto actions = view.actions();
    EXPECT_EQ(actions[0]->text(), "Tom && Jerry");
    // The newline turns into a backslash and "n", the escape byte into "\x1B"; the printable "[2J"
    // after it is kept.
    EXPECT_EQ(actions[1]->text(), "line\\nfeed\\x1B[2J");
    EXPECT_EQ(actions[2]->text(), "R&&D");
}

// A panel that draws the context menu from D-Bus reads "_" as a mnemonic
// mark; the left-click menu is drawn by Qt, where "_" is plain.
TEST(TrayMenu, UnderscoresStayThemselvesWhoeverDrawsTheMenu) {
    auto target = std::make_shared<RecordingTarget>();
    TrayStatusItem item("/nonexistent", MenuTitles::exportedOverDBus);
    ASSERT_NE(item.popupView(), item.menuView());
    item.setButtonAction([&] {
        auto menu = std::make_shared<Menu>();
        auto submenu = std::make_shared<Menu>();
        submenu->items = {itemFor(target, "by_size", 2)};
        menu->items = {itemFor(target, "my_folder & co", 1), itemFor(target, "Sort", 3)};
        menu->items[1].submenu = submenu;
        item.setMenu(menu);
        item.performClick();
        item.setMenu(nullptr);
    });
    // The same menu is expected in two spellings: menuView doubles underscores as well as
    // ampersands, popupView only ampersands. The submenu titles show that the rule reaches nested
    // entries.
    const struct {
        QMenu* view;
        const char* title;
        const char* submenuTitle;
    } cases[] = {
        {item.menuView(), "my__folder && co", "by__size"},
        {item.popupView(), "my_folder && co", "by_size"},
    };
    for (const auto& c : cases) {
        // Each view is opened through its own signal before it is read.
        emit c.view->aboutToShow();
        const auto actions = c.view->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text().toStdString(), c.title);
        ASSERT_NE(actions[1]->menu(), nullptr);
        EXPECT_EQ(actions[1]->menu()->actions().value(0)->text().toStdString(), c.submenuTitle);
    }
    item.shutdown();

    // Where Qt draws the context menu as well, a left click opens that same menu.
    TrayStatusItem drawnByQt("/nonexistent", MenuTitles::drawnByQt);
    EXPECT_EQ(drawnByQt.popupView(), drawnByQt.menuView());
    drawnByQt.shutdown();
}

// The colours an icon shows at 64 by 64 pixels, opaque pixels only.
std::set<QRgb> coloursOf(const QIcon& icon) {
    const QImage image = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Partly transparent edge pixels are blends that match no palette colour, so they are
            // left out. Opaque ones have full alpha, as QColor::rgb() gives, and compare directly.
            if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y) | 0xFF000000u);
        }
    }
    return colours;
}

TEST(TrayIcon, ATemplateImageIsDrawnInTheTextColourWithARimInTheWindowColour) {
    QTemporaryDir resources;
    QImage black(16, 16, QImage::Format_ARGB32);
    black.fill(Qt::transparent);
    // An 8 by 8 black square in the middle, pixels 4 to 11, leaves a transparent margin of 4 where
    // a rim can show.
    for (int i = 4; i < 12; ++i) {
        for (int j = 4; j < 12; ++j) black.setPixel(i, j, qRgb(0, 0, 0));
    }
    ASSERT_TRUE(black.save(resources.filePath("Icon.png")));
    const QPalette palette = QGuiApplication::palette();
    const QRgb text = palette.color(QPalette::WindowText).rgb();
    const QRgb window = palette.color(QPalette::Window).rgb();
    // With equal colours, finding one would prove nothing about the other.
    ASSERT_NE(text, window);

    TrayStatusBar bar(resources.path().toStdString());
    auto item = std::dynamic_pointer_cast<TrayStatusItem>(bar.statusItemWithLength(kVariableStatusItemLength));
    item->setButtonImage("Icon", true);
    const auto templated = coloursOf(item->trayIcon()->icon());
    EXPECT_TRUE(templated.count(text));
    EXPECT_TRUE(templated.count(window)) << "no rim: the icon vanishes on a panel of the text's colour";

    item->setButtonImage("Icon", false);
    // Only the rim's colour is checked here, since the square's own black may equal the text
    // colour.
    EXPECT_FALSE(coloursOf(item->trayIcon()->icon()).count(window));
    item->shutdown();
}

}  // namespace
}  // namespace quorvel
