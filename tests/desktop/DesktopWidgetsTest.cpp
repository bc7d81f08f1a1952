// The desktop services on Qt's offscreen platform: the menu as QActions, the
// recorder's window host, alerts, and the hot key's refusal without X11.

#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop/DesktopDialogs.h"
#include "desktop/DesktopWindowHost.h"
#include "desktop/TrayStatusBar.h"
#include "desktop/X11HotKeys.h"

namespace quorvel {
namespace {

class RecordingTarget : public MenuTarget {
public:
    void performAction(const MenuItem& sender) override { tags.push_back(sender.tag); }
    std::vector<std::int64_t> tags;
};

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
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "Align");
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_NE(actions[2]->menu(), nullptr);
    const auto sorts = actions[2]->menu()->actions();
    ASSERT_EQ(sorts.size(), 2);
    EXPECT_TRUE(sorts[0]->isCheckable() && sorts[0]->isChecked());
    EXPECT_FALSE(sorts[1]->isChecked());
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
    gone.reset();

    actions[0]->trigger();
    EXPECT_TRUE(target->tags.empty());  // not from inside the menu's own signal
    actions[1]->trigger();
    QCoreApplication::processEvents();
    EXPECT_THAT(target->tags, ::testing::ElementsAre(7));
}

TEST(TrayMenu, OpeningTheMenuRunsTheButtonActionWhichFillsIt) {
    auto target = std::make_shared<RecordingTarget>();
    TrayStatusBar bar("/nonexistent");
    auto item = std::dynamic_pointer_cast<TrayStatusItem>(bar.statusItemWithLength(kVariableStatusItemLength));
    ASSERT_TRUE(item);
    int builds = 0;
    item->setButtonAction([&] {
        ++builds;
        auto menu = std::make_shared<Menu>();
        menu->items = {itemFor(target, "Build " + std::to_string(builds), builds)};
        item->setMenu(menu);
        item->performClick();
        item->setMenu(nullptr);  // the core detaches on a later turn; here at once
    });
    for (int opening = 1; opening <= 2; ++opening) {
        emit item->menuView()->aboutToShow();
        const auto actions = item->menuView()->actions();
        ASSERT_EQ(actions.size(), 1);
        EXPECT_EQ(actions[0]->text().toStdString(), "Build " + std::to_string(opening));
    }
    item->shutdown();
    item->setButtonToolTip("after shutdown");  // harmless once the Qt objects are gone
}

class RecordingResponder : public WindowResponder {
public:
    void keyDown(const KeyEvent& event) override { keys.push_back({event.keyCode, event.modifierFlags}); }
    void flagsChanged(const KeyEvent& event) override { flags.push_back(event.modifierFlags); }
    void performButtonAction(const std::string& action) override { actions.push_back(action); }
    void closeButtonClicked() override { actions.push_back("close button"); }
    std::vector<std::pair<std::uint16_t, std::uint64_t>> keys;
    std::vector<std::uint64_t> flags;
    std::vector<std::string> actions;
};

class RecorderWindowHost : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::dynamic_pointer_cast<DesktopHostWindow>(
            host_.createWindow(WindowDescription{0, 0, 350, 180, kWindowStyleMaskTitled | kWindowStyleMaskClosable},
                               responder_));
        ASSERT_TRUE(window_);
        window_->addLabel(LabelDescription{"Press keys", true, kTextAlignmentCenter, std::nullopt, std::nullopt});
        window_->addButton(ButtonDescription{"Save", "save:", true, kBezelStyleRounded, "\r"});
        window_->addButton(ButtonDescription{"Cancel", "cancel:", true, kBezelStyleRounded, "\x1b"});
        window_->makeKeyAndOrderFront();
    }

    QWidget& widget() { return *window_->widget(); }

    DesktopWindowHost host_;
    RecordingResponder responder_;
    std::shared_ptr<DesktopHostWindow> window_;
};

TEST_F(RecorderWindowHost, KeysArriveAsVirtualCodesWithCommandForSuperAndReturnEscapeGoToTheirButtons) {
    EXPECT_EQ(widget().size(), QSize(350, 180));
    QTest::keyClick(&widget(), Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier);
    QTest::keyClick(&widget(), Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&widget(), Qt::Key_Return);
    QTest::keyClick(&widget(), Qt::Key_Escape);
    QTest::keyClick(&widget(), Qt::Key_Return, Qt::MetaModifier);  // with a modifier: a key to record
    EXPECT_TRUE(responder_.keys.empty());  // delivered on a later turn
    QCoreApplication::processEvents();
    using Key = std::pair<std::uint16_t, std::uint64_t>;
    EXPECT_THAT(responder_.keys,
                ::testing::ElementsAre(Key{40, kEventModifierFlagCommand | kEventModifierFlagShift},
                                       Key{49, kEventModifierFlagControl | kEventModifierFlagOption},
                                       Key{36, kEventModifierFlagCommand}));
    EXPECT_THAT(responder_.actions, ::testing::ElementsAre("save:", "cancel:"));
}

TEST_F(RecorderWindowHost, ButtonsLabelsAndTheCloseButtonReachTheResponderUntilTheWindowCloses) {
    const auto buttons = widget().findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    widget().close();  // the title bar's close button
    QCoreApplication::processEvents();
    EXPECT_THAT(responder_.actions, ::testing::ElementsAre("cancel:", "close button"));
    EXPECT_TRUE(widget().isVisible());  // the responder decides

    window_->setStringValue(2, "Saved");
    EXPECT_EQ(buttons[0]->text(), "Saved");

    buttons[0]->click();
    window_->close();  // closed before the queued click arrives: it is dropped
    QTest::keyClick(&widget(), Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget().isVisible());
    EXPECT_EQ(responder_.actions.size(), 2u);
    EXPECT_TRUE(responder_.keys.empty());
}

// Answers the modal alert, once it shows, by clicking the button with this text.
void answerAlertWith(const QString& text, QMessageBox::Icon* seenIcon) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text, seenIcon] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *seenIcon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) button->click();
        }
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(DesktopAlerts, AnswerTheChosenButtonByPositionWithTheStylesIcon) {
    struct Case {
        int style;
        std::vector<std::string> buttons;
        QString click;
        int answer;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {kAlertStyleInformational, {"Continue", "Cancel"}, "Continue", 1000, QMessageBox::Information},
        {kAlertStyleWarning, {"Continue", "Cancel"}, "Cancel", 1001, QMessageBox::Warning},
        {kAlertStyleWarning, {"A", "B", "C"}, "C", 1002, QMessageBox::Warning},
        {kAlertStyleInformational, {}, "OK", 1000, QMessageBox::Information},
    };
    DesktopDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerAlertWith(c.click, &icon);
        EXPECT_EQ(dialogs.runAlert(AlertDescription{"Message", "Details", c.style, c.buttons}), c.answer);
        EXPECT_EQ(icon, c.icon);
    }
}

// The visible file dialog, if one is showing.
QFileDialog* visibleFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

class DesktopOpenPanels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkdir("Scripts"));
        panel_.message = "Choose the scripts folder";
        panel_.prompt = "Grant";
        panel_.directory = folder_.path().toStdString();
        panel_.canChooseFiles = false;
        panel_.canChooseDirectories = true;
    }

    QString scripts() const { return QDir(folder_.path()).filePath("Scripts"); }

    QTemporaryDir folder_;
    OpenPanelDescription panel_;
    DesktopDialogs dialogs_;
};

TEST_F(DesktopOpenPanels, TheModelessPanelChoosesDirectoriesAndCompletesOnceAfterItCloses) {
    struct Case {
        bool accept;
        OpenPanelResult expected;
    };
    const Case cases[] = {
        {true, {kModalResponseOK, scripts().toStdString()}},
        {false, {kModalResponseCancel, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        std::vector<OpenPanelResult> results;
        dialogs_.beginOpenPanel(panel_, [&results](OpenPanelResult result) { results.push_back(result); });
        QFileDialog* dialog = visibleFileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog->windowTitle(), "Choose the scripts folder");
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Grant");
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder_.path()).canonicalPath());
        EXPECT_TRUE(results.empty());
        if (c.accept) {
            dialog->selectFile(scripts());
            static_cast<QDialog*>(dialog)->accept();  // as the Grant button does
        } else {
            dialog->reject();
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].response, c.expected.response);
        EXPECT_EQ(results[0].path, c.expected.path);
    }
}

TEST_F(DesktopOpenPanels, TheModalPanelAnswersTheChosenFolder) {
    QTimer::singleShot(0, [this] {
        if (QFileDialog* dialog = visibleFileDialog()) {
            dialog->selectFile(scripts());
            static_cast<QDialog*>(dialog)->accept();  // as the Grant button does
        }
    });
    const OpenPanelResult result = dialogs_.runOpenPanel(panel_);
    EXPECT_EQ(result.response, kModalResponseOK);
    EXPECT_EQ(result.path, scripts().toStdString());
}

OSStatus countPress(EventHandlerCallRef, EventRef, void* presses) {
    ++*static_cast<int*>(presses);
    return noErr;
}

TEST(DesktopHotKeys, WithoutX11HandlersInstallButRegistrationFails) {
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    X11HotKeys hotKeys;
    int presses = 0;
    EventHandlerRef handler = 0;
    EXPECT_EQ(hotKeys.installEventHandler(hotKeys.applicationEventTarget(), countPress,
                                          {{kEventClassKeyboard, kEventHotKeyPressed}}, &presses, &handler),
              noErr);
    EventHotKeyRef hotKey = 0;
    EXPECT_NE(hotKeys.registerEventHotKey(5, cmdKey | optionKey, {1, 1}, hotKeys.applicationEventTarget(), 0, &hotKey),
              noErr);
    EXPECT_NE(hotKeys.unregisterEventHotKey(hotKey), noErr);
    EXPECT_EQ(hotKeys.removeEventHandler(handler), noErr);
    EXPECT_NE(hotKeys.removeEventHandler(handler), noErr);
}

}  // namespace
}  // namespace quorvel
