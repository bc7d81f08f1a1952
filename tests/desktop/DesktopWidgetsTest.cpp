// The desktop services on Qt's offscreen platform: the recorder's window
// host, alerts, open panels, and the hot key's refusal without X11.

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop/DesktopDialogs.h"
#include "desktop/DesktopWindowHost.h"
#include "desktop/QtTranslations.h"
#include "desktop/X11HotKeys.h"
#include "platform/Menu.h"

namespace quorvel {
namespace {

// Keeps what the window reports, in order of arrival. The close button goes into the same list as
// the button actions, so a test can check the order between them.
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

// Each test starts with a shown 350 by 180 window holding a label, a Save button and a Cancel
// button. The order of adding matters: the tests address the views by number, with Save as 2 and
// Cancel as 3.
class RecorderWindowHost : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::dynamic_pointer_cast<DesktopHostWindow>(
            host_.createWindow(WindowDescription{0, 0, 350, 180, kWindowStyleMaskTitled | kWindowStyleMaskClosable},
                               responder_));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use window_
        // without checking it again.
        ASSERT_TRUE(window_);
        window_->addLabel(LabelDescription{"Press keys", true, kTextAlignmentCenter, std::nullopt, std::nullopt});
        // The last field is the key that presses the button: carriage return for Save here, the
        // escape character for Cancel below.
        window_->addButton(ButtonDescription{"Save", "save:", true, kBezelStyleRounded, "\r"});
        window_->addButton(ButtonDescription{"Cancel", "cancel:", true, kBezelStyleRounded, "\x1b"});
        window_->makeKeyAndOrderFront();
    }

    QWidget& widget() { return *window_->widget(); }

    int beeps_ = 0;
    // The callback stands in for the system beep, so a test can count refusals in beeps_.
    DesktopWindowHost host_{[this] { ++beeps_; }};
    RecordingResponder responder_;
    // Declared last, so this reference to the window is dropped before the responder and the host
    // are destroyed.
    std::shared_ptr<DesktopHostWindow> window_;
};

TEST_F(RecorderWindowHost, KeysArriveAsVirtualCodesWithCommandForSuperAndReturnEscapeGoToTheirButtons) {
    EXPECT_EQ(widget().size(), QSize(350, 180));
    // Qt's Meta modifier is the Super key, which has to arrive as Command.
    QTest::keyClick(&widget(), Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier);
    QTest::keyClick(&widget(), Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&widget(), Qt::Key_Return);
    QTest::keyClick(&widget(), Qt::Key_Escape);
    QTest::keyClick(&widget(), Qt::Key_Return, Qt::MetaModifier);  // with a modifier: a key to record
    EXPECT_TRUE(responder_.keys.empty());  // delivered on a later turn
    // No key reaches the responder until this turn of the event loop runs.
    QCoreApplication::processEvents();
    using Key = std::pair<std::uint16_t, std::uint64_t>;
    // Five presses give three recorded keys: K is 40, Space 49 and Return with Super 36. The bare
    // Return and Escape show up as actions instead.
    EXPECT_THAT(responder_.keys,
                ::testing::ElementsAre(Key{40, kEventModifierFlagCommand | kEventModifierFlagShift},
                                       Key{49, kEventModifierFlagControl | kEventModifierFlagOption},
                                       Key{36, kEventModifierFlagCommand}));
    EXPECT_THAT(responder_.actions, ::testing::ElementsAre("save:", "cancel:"));
}

TEST_F(RecorderWindowHost, ButtonsLabelsAndTheCloseButtonReachTheResponderUntilTheWindowCloses) {
    // The buttons come in the order they were added: index 0 is Save and index 1 is Cancel.
    const auto buttons = widget().findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    widget().close();  // the title bar's close button
    QCoreApplication::processEvents();
    EXPECT_THAT(responder_.actions, ::testing::ElementsAre("cancel:", "close button"));
    EXPECT_TRUE(widget().isVisible());  // the responder decides

    // View 2 is the Save button; for a button the string value is its label.
    window_->setStringValue(2, "Saved");
    EXPECT_EQ(buttons[0]->text(), "Saved");

    buttons[0]->click();
    window_->close();  // closed before the queued click arrives: it is dropped
    // A key sent after the close must be dropped as well, just like the queued click.
    QTest::keyClick(&widget(), Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget().isVisible());
    // Still the two actions from before the close; a third would be Save's late click.
    EXPECT_EQ(responder_.actions.size(), 2u);
    EXPECT_TRUE(responder_.keys.empty());
}

TEST_F(RecorderWindowHost, KeysThatCannotBeRecordedBeepAndReachNoOne) {
    for (const auto key : {Qt::Key_Home, Qt::Key_PageDown, Qt::Key_F13, Qt::Key_Eacute}) {
        QTest::keyClick(&widget(), key, Qt::MetaModifier);
    }
    QTest::keyClick(&widget(), Qt::Key_Home);
    QCoreApplication::processEvents();
    // Four keys with Super held and then Home alone make 4 + 1 = 5 beeps, so holding a modifier
    // does not make such a key recordable.
    EXPECT_EQ(beeps_, 5);
    EXPECT_TRUE(responder_.keys.empty());
}

TEST_F(RecorderWindowHost, TheWindowHasAFixedSizeNoMinimiseButtonAndButtonsWhereItsConstraintsHoldThem) {
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(widget().minimumSize(), QSize(350, 180));
    EXPECT_EQ(widget().maximumSize(), QSize(350, 180));
    EXPECT_FALSE(widget().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(widget().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(widget().windowFlags() & Qt::WindowCloseButtonHint);

    // As the recorder asks: Reset bottom left, Cancel then Save bottom right.
    const ViewId save = 2, cancel = 3;
    const ViewId reset = window_->addButton(ButtonDescription{"Reset", "reset:", true, kBezelStyleRounded, ""});
    using A = LayoutAnchor;
    // Each entry ties an anchor of the first view to an anchor of the second plus an offset in
    // pixels. Cancel therefore ends 10 to the left of where Save begins, and Save ends 20 inside
    // the right edge; offsets towards the left are negative.
    window_->activateConstraints({{reset, A::leading, kContentView, A::leading, 20},
                                  {cancel, A::trailing, save, A::leading, -10},
                                  {save, A::trailing, kContentView, A::trailing, -20}});
    // Qt computes layouts lazily. Without this the geometries read below could date from before
    // the constraints.
    widget().layout()->activate();
    std::map<QString, QRect> placed;
    for (QPushButton* button : widget().findChildren<QPushButton*>()) placed[button->text()] = button->geometry();
    ASSERT_EQ(placed.size(), 3u);
    // The constraint asks for 20; a bound of 30 leaves some room, so the test checks sides and
    // order rather than exact pixels.
    EXPECT_LT(placed["Reset"].left(), 30);
    EXPECT_LT(placed["Reset"].right(), placed["Cancel"].left());
    EXPECT_LT(placed["Cancel"].right(), placed["Save"].left());
    EXPECT_GT(placed["Save"].right(), widget().width() - 30);
}

// Answers the modal alert, once it shows, by clicking the button with this text.
void answerAlertWith(const QString& text, QMessageBox::Icon* seenIcon) {
    // On the heap because it has to outlive this function: it fires inside the event loop that the
    // modal alert runs. The caller's seenIcon must stay valid until then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text, seenIcon] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The alert is not up yet, so the timer keeps running and looks again 10 ms later.
        if (!box) return;
        *seenIcon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) button->click();
        }
        // The timer is emitting the very signal being handled here, so it is deleted later and not
        // on the spot.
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
    // The answer is 1000 plus the position of the button: "C" is third of three, so 1000 + 2 =
    // 1002. With no buttons named, the alert offers a single OK that answers 1000.
    const Case cases[] = {
        {kAlertStyleInformational, {"Continue", "Cancel"}, "Continue", 1000, QMessageBox::Information},
        {kAlertStyleWarning, {"Continue", "Cancel"}, "Cancel", 1001, QMessageBox::Warning},
        {kAlertStyleWarning, {"A", "B", "C"}, "C", 1002, QMessageBox::Warning},
        {kAlertStyleInformational, {}, "OK", 1000, QMessageBox::Information},
    };
    DesktopDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        // Starts as an icon that no case expects, so an icon that was not read from the box fails
        // the check.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Must come before runAlert, which does not return until a button is clicked.
        answerAlertWith(c.click, &icon);
        EXPECT_EQ(dialogs.runAlert(AlertDescription{"Message", "Details", c.style, c.buttons}), c.answer);
        EXPECT_EQ(icon, c.icon);
    }
}

// The visible file dialog, if one is showing.
QFileDialog* visibleFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A dialog that was closed can stay among the top-level widgets until it is deleted, hence
        // the visibility check.
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// Prepares a panel that chooses directories only and opens on a fresh temporary folder with one
// subfolder, Scripts. Tests adjust a copy of the description or choose the subfolder to get other
// outcomes.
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

    // Removes the folder and its contents from the disk when the fixture is destroyed.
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
        {true, {kModalResponseOK, QDir(folder_.path()).absolutePath().toStdString()}},
        {false, {kModalResponseCancel, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        std::vector<OpenPanelResult> results;
        // The panel is modeless, so this call returns while it is still open. The callback writes
        // to results by reference, so the list has to live until the events below have been
        // processed.
        dialogs_.beginOpenPanel(panel_, [&results](OpenPanelResult result) { results.push_back(result); });
        QFileDialog* dialog = visibleFileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        // The checks below look up child widgets by object name, which needs Qt's own dialog and
        // not the one of the desktop.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog->windowTitle(), "Choose the scripts folder");
        const auto* message = dialog->findChild<QLabel*>("panelMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), "Choose the scripts folder");
        const auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->text().isEmpty()) << "the folder is not shown as chosen";
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Grant");
        // It shows the folder it opens on selected, inside its parent.
        QDir parent(folder_.path());
        parent.cdUp();
        // Canonical paths resolve symbolic links, so a temporary folder reached through a link
        // still compares equal.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), parent.canonicalPath());
        EXPECT_EQ(dialog->selectedFiles(), QStringList{QDir(folder_.path()).absolutePath()});
        // Nothing may be reported while the panel is open.
        EXPECT_TRUE(results.empty());
        if (c.accept) {
            // QFileDialog makes accept() protected, while it is public and virtual in QDialog. The
            // cast gives access and still runs QFileDialog's version.
            static_cast<QDialog*>(dialog)->accept();  // as the Grant button does, with the folder preselected
        } else {
            dialog->reject();
        }
        QCoreApplication::processEvents();
        // Exactly one result: a second completion would show here, and none at all would make the
        // index below invalid.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].response, c.expected.response);
        EXPECT_EQ(results[0].path, c.expected.path);
    }
}

TEST_F(DesktopOpenPanels, TheModalPanelAnswersTheChosenFolder) {
    // Queued before the modal call, which blocks. The lambda runs inside the panel's own event
    // loop once that starts.
    QTimer::singleShot(0, [this] {
        if (QFileDialog* dialog = visibleFileDialog()) {
            // Picks the subfolder instead of the folder preselected on opening, so the result
            // shows that the user's choice is returned.
            dialog->selectFile(scripts());
            static_cast<QDialog*>(dialog)->accept();  // as the Grant button does
        }
    });
    const OpenPanelResult result = dialogs_.runOpenPanel(panel_);
    EXPECT_EQ(result.response, kModalResponseOK);
    EXPECT_EQ(result.path, scripts().toStdString());
}

// The favourite chooser names no folder: it opens in the home folder, not
// in the folder the setup's panel showed last.
TEST_F(DesktopOpenPanels, APanelWithoutAFolderOfItsOwnOpensInTheHomeFolder) {
    QTimer::singleShot(0, [] {
        if (QFileDialog* dialog = visibleFileDialog()) static_cast<QDialog*>(dialog)->accept();
    });
    // This first panel has to succeed, since it gives the dialog a last-shown folder that the
    // second one could wrongly reopen.
    ASSERT_EQ(dialogs_.runOpenPanel(panel_).response, kModalResponseOK);

    OpenPanelDescription favourite = panel_;
    favourite.directory.reset();
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QFileDialog* dialog = visibleFileDialog()) {
            // Read while the dialog is still up, because the result of a cancelled panel carries
            // no path.
            shown = dialog->directory().canonicalPath();
            dialog->reject();
        }
    });
    EXPECT_EQ(dialogs_.runOpenPanel(favourite).response, kModalResponseCancel);
    EXPECT_EQ(shown.toStdString(), QDir::home().canonicalPath().toStdString());
}

TEST(DesktopTranslations, QtsOwnDialogTextsFollowOurLanguageWhileInstalled) {
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    // The baseline is Qt's untranslated source text. If it were already translated, the
    // comparisons below would prove nothing.
    ASSERT_EQ(lookIn(), "Look in:");
    {
        QtTranslations english("en");
        // Qt's source texts are English already, so there is no translation to load for "en".
        EXPECT_FALSE(english.loaded());
        QtTranslations french("fr");
        ASSERT_TRUE(french.loaded()) << "Qt's translations (qt6-translations-l10n) are missing";
        EXPECT_NE(lookIn(), "Look in:");
    }
    // Both objects went out of scope with the block, which takes the French texts out again.
    EXPECT_EQ(lookIn(), "Look in:");
}

// The last argument is the pointer handed over at installation, here the address of an int
// counter.
OSStatus countPress(EventHandlerCallRef, EventRef, void* presses) {
    ++*static_cast<int*>(presses);
    return noErr;
}

TEST(DesktopHotKeys, WithoutX11HandlersInstallButRegistrationFailsAndABareKeyIsAlwaysRefused) {
    // On the xcb platform an X server would be there and registration could succeed, so the test
    // insists on another one.
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    X11HotKeys hotKeys;
    int unavailable = 0;
    hotKeys.onUnavailable = [&unavailable] { ++unavailable; };
    int presses = 0;
    EventHandlerRef handler = 0;
    // Installing a handler only needs the service itself, so it succeeds even here; grabbing a key
    // is what needs X11.
    EXPECT_EQ(hotKeys.installEventHandler(hotKeys.applicationEventTarget(), countPress,
                                          {{kEventClassKeyboard, kEventHotKeyPressed}}, &presses, &handler),
              noErr);
    EventHotKeyRef hotKey = 0;
    EXPECT_NE(hotKeys.registerEventHotKey(5, cmdKey | optionKey, {1, 1}, hotKeys.applicationEventTarget(), 0, &hotKey),
              noErr);
    // The failed registration left no hot key to remove, so this must be refused too.
    EXPECT_NE(hotKeys.unregisterEventHotKey(hotKey), noErr);
    EXPECT_EQ(hotKeys.registerEventHotKey(5, cmdKey, {1, 2}, hotKeys.applicationEventTarget(), 0, &hotKey),
              X11HotKeys::kNoX11);
    // Two registrations have failed by now, but the callback has run only once.
    EXPECT_EQ(unavailable, 1) << "the user hears once that the hot key cannot work here";
    // A combination without one of the four modifiers is refused before anything else.
    for (const std::uint32_t bare : {0u, 0x0400u, 0x4000u}) {
        // The answer is kNoModifier although X11 is missing as well, which shows that the
        // modifiers are checked first.
        EXPECT_EQ(hotKeys.registerEventHotKey(5, bare, {1, 1}, hotKeys.applicationEventTarget(), 0, &hotKey),
                  X11HotKeys::kNoModifier);
    }
    EXPECT_EQ(hotKeys.removeEventHandler(handler), noErr);
    // The handler is already gone, so removing it a second time is an error.
    EXPECT_NE(hotKeys.removeEventHandler(handler), noErr);
}

}  // namespace
}  // namespace quorvel
