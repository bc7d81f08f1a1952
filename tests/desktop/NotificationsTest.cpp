// Notifications when the session may have no notification server: what the
// user sees (windows of the program's own on Qt's offscreen platform) and
// what the log says, over a bus whose answers the test gives.

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop/DBusNotificationBus.h"
#include "desktop/DesktopNotifications.h"
#include "desktop/NotificationPopups.h"
#include "support/RecordingLog.h"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A session bus whose answers the test hands out.
class FakeNotificationBus final : public NotificationBus {
public:
    // A request together with the callback that awaits its outcome. Holding on to the callback
    // lets a test choose the answer and its moment, even after shutdown.
    struct Sent {
        NotificationRequest request;
        std::function<void(DeliveryOutcome)> outcome;
    };
    // Writes to a list owned by the test, because the bus itself is handed over to
    // DesktopNotifications. The list must outlive the bus.
    explicit FakeNotificationBus(std::vector<Sent>& sent) : sent_(sent) {}
    void notify(const NotificationRequest& request, std::function<void(DeliveryOutcome)> outcome) override {
        sent_.push_back({request, std::move(outcome)});
    }
    bool connected() const override { return true; }

private:
    std::vector<Sent>& sent_;
};

// The texts of a popup window: its title and its body.
std::vector<std::string> textsOf(const QWidget* popup) {
    std::vector<std::string> texts;
    // The tests rely on the order of the labels: the title first, then the body.
    for (const QLabel* label : popup->findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    return texts;
}

// Follows a notification through its whole path: add() passes the request to the fake bus, the
// test answers through the stored callback, and depending on that answer the text shows in a
// popup, in the log, or in neither.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_shared<test::RecordingLog>();
        notifications = std::make_unique<DesktopNotifications>(
            std::make_unique<FakeNotificationBus>(sent),
            [this](const NotificationRequest& request) { popups.show(request.title, request.body); });
        notifications->setLog(log);
    }

    // Sends one notification and answers it at once. The outcome goes to the newest request, so
    // earlier ones are left alone.
    void post(const std::string& title, const std::string& body, DeliveryOutcome outcome) {
        notifications->add({"id", title, body});
        ASSERT_FALSE(sent.empty());
        sent.back().outcome(outcome);
    }

    std::vector<FakeNotificationBus::Sent> sent;
    // An empty rectangle means that the position of the tray icon is not known.
    NotificationPopups popups{[] { return QRect(); }};
    std::shared_ptr<test::RecordingLog> log;
    // Declared last and so destroyed first, while the list, the popups and the log it works with
    // still exist.
    std::unique_ptr<DesktopNotifications> notifications;
};

const DeliveryOutcome kDelivered{Delivery::delivered, {}};
// The second field is the bus's error text, which the log line below quotes in brackets.
const DeliveryOutcome kNoServer{Delivery::noServer,
                                "org.freedesktop.DBus.Error.ServiceUnknown The name is not activatable"};
const std::string kNoServerLine =
    "No notification server is running (org.freedesktop.DBus.Error.ServiceUnknown The name is not activatable): "
    "notifications show in Quorvel's own window near its tray icon";

TEST_F(NotificationsTest, WithoutAServerEachNotificationShowsInAWindowOfItsOwnAndTheLogSaysSoOnce) {
    post("Quorvel - Desktop", "\u2705 Aligned by Name", kNoServer);
    post("Quorvel - Active Window", "\u26a0\ufe0f No window", kNoServer);

    // The newest popup comes first, so index 0 is the notification posted last.
    ASSERT_EQ(popups.showing().size(), 2u);
    EXPECT_THAT(textsOf(popups.showing()[0]), ElementsAre("Quorvel - Active Window", "\u26a0\ufe0f No window"));
    EXPECT_THAT(textsOf(popups.showing()[1]), ElementsAre("Quorvel - Desktop", "\u2705 Aligned by Name"));
    // Two notifications met no server, yet the log has one line: the state is reported, not each
    // notification.
    EXPECT_THAT(log->lines(), ElementsAre(kNoServerLine));
    EXPECT_EQ(sent[0].request.title, "Quorvel - Desktop");
}

TEST_F(NotificationsTest, AServerThatTakesThemShowsThemAloneAndOneThatGoesAwayIsSaidAgain) {
    post("Quorvel - Desktop", "first", kNoServer);
    // A delivered notification also ends the "no server" state, so the next failure counts as
    // news.
    post("Quorvel - Desktop", "second", kDelivered);
    EXPECT_EQ(popups.showing().size(), 1u);  // only the first
    post("Quorvel - Desktop", "third", kNoServer);

    EXPECT_EQ(popups.showing().size(), 2u);
    // The first and the third post each log the line, because the delivery between them reset it.
    EXPECT_THAT(log->lines(), ElementsAre(kNoServerLine, kNoServerLine));
}

TEST_F(NotificationsTest, AServerThatRefusesOneIsLoggedEachTimeAndTheUserStillSeesIt) {
    // Here a server exists but did not take the notification. That is logged for each one with its
    // title, and the popup still shows the text.
    post("Quorvel - Desktop", "body", {Delivery::failed, "org.freedesktop.DBus.Error.NoReply no answer"});

    ASSERT_EQ(popups.showing().size(), 1u);
    EXPECT_THAT(log->lines(), ElementsAre("Notification \"Quorvel - Desktop\" not delivered: "
                                          "org.freedesktop.DBus.Error.NoReply no answer; shown in Quorvel's own "
                                          "window near its tray icon instead"));
}

// On a display where a window of ours would take the focus, none is shown: the text goes to the log.
TEST(DesktopNotifications, WithoutAWindowOfItsOwnTheNotificationIsInTheLog) {
    // Declared before the notifications object, so it outlives the bus that writes to it.
    std::vector<FakeNotificationBus::Sent> sent;
    auto log = std::make_shared<test::RecordingLog>();
    // With nullptr in place of the function that shows a popup, the text itself has to go to the
    // log.
    DesktopNotifications notifications(std::make_unique<FakeNotificationBus>(sent), nullptr);
    notifications.setLog(log);
    notifications.add({"id", "Quorvel - Desktop", "\u2705 Aligned by Name"});
    sent.back().outcome(kNoServer);
    notifications.add({"id", "Quorvel - Desktop", "\u274c failed"});
    sent.back().outcome({Delivery::failed, "org.freedesktop.DBus.Error.NoReply no answer"});

    // Each notification gives two lines here, first why it was not delivered and then its title
    // and body joined by a dash.
    EXPECT_THAT(log->lines(),
                ElementsAre("No notification server is running (org.freedesktop.DBus.Error.ServiceUnknown The name is "
                            "not activatable): notifications show in this log, since on this display Quorvel can't "
                            "show a window that does not take the focus",
                            "Notification: Quorvel - Desktop \u2014 \u2705 Aligned by Name",
                            "Notification \"Quorvel - Desktop\" not delivered: org.freedesktop.DBus.Error.NoReply no "
                            "answer; shown in this log instead",
                            "Notification: Quorvel - Desktop \u2014 \u274c failed"));
}

TEST_F(NotificationsTest, AnAnswerAfterShutdownShowsNothing) {
    notifications->add({"id", "Quorvel - Desktop", "late"});
    notifications->shutdown();
    // The test still holds the callback, as a slow bus would. Calling it after shutdown must touch
    // neither the popups nor the log.
    sent.back().outcome(kNoServer);
    EXPECT_THAT(popups.showing(), IsEmpty());
    EXPECT_THAT(log->lines(), IsEmpty());
}

TEST(DBusNotificationBus, OnlyTheBusSayingNobodyOwnsOrCanStartTheServerMeansNoServer) {
    const std::pair<const char*, Delivery> cases[] = {
        {"org.freedesktop.DBus.Error.ServiceUnknown", Delivery::noServer},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", Delivery::noServer},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", Delivery::noServer},
        {"org.freedesktop.DBus.Error.Disconnected", Delivery::noServer},
        {"org.freedesktop.DBus.Error.NoReply", Delivery::failed},
        {"org.freedesktop.DBus.Error.UnknownMethod", Delivery::failed},
        {"org.freedesktop.Notifications.Error", Delivery::failed},
    };
    // The outcome decides how the log speaks: noServer is said once until a delivery succeeds,
    // failed is said for each notification. Errors such as NoReply can come up while a server
    // exists, so they count as failed.
    for (const auto& [name, delivery] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DBusNotificationBus::deliveryOfError(name), delivery);
    }
}

// Runs the loop until the probe holds, for at most a bounded number of turns (no clock).
bool turnsUntil(const std::function<bool()>& probe) {
    for (int turn = 0; turn < 100 && !probe(); ++turn) {
        // No event loop has been entered here, so processEvents() alone would leave deleteLater()
        // requests pending; they are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Asks once more, since the last turn may be the one that made the probe hold.
    return probe();
}

TEST(NotificationPopups, StackNewestNearestTheTraysCornerAndCloseUpWhenOneGoes) {
    QWidget focused;
    focused.show();
    focused.activateWindow();
    // Tells Qt directly which window is active, so the focus check below has a definite starting
    // point.
    QApplication::setActiveWindow(&focused);
    // The part of the screen not taken up by panels or docks; the popups are placed inside it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect tray;
        bool right;
        bool top;
    };
    // The stack goes to the corner nearest the tray icon, or to the top right when the icon's
    // place is not known.
    const Case cases[] = {
        {"tray not known", QRect(), true, true},
        {"tray at the bottom left", QRect(area.left() + 4, area.bottom() - 20, 16, 16), false, false},
        {"tray at the top right", QRect(area.right() - 20, area.top() + 4, 16, 16), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationPopups popups([&c] { return c.tray; });
        popups.show("Quorvel - Desktop", "older");
        popups.show("Quorvel - Desktop", "newer");
        ASSERT_EQ(popups.showing().size(), 2u);
        QWidget* newer = popups.showing()[0];
        QWidget* older = popups.showing()[1];
        EXPECT_TRUE(newer->isVisible() && older->isVisible());
        // QRect::right() is the last pixel inside, not the edge. With an area from 0 to 799 it
        // gives 799, and adding 1 gives the edge at 800, from which margin and width are taken
        // off.
        EXPECT_EQ(newer->x(), c.right ? area.right() + 1 - NotificationPopups::kMargin - NotificationPopups::kWidth
                                      : area.left() + NotificationPopups::kMargin);
        if (c.top) {
            EXPECT_EQ(newer->y(), area.top() + NotificationPopups::kMargin);
            // In a top corner the stack grows downwards, so the older popup is below the newer
            // one.
            EXPECT_GT(older->y(), newer->geometry().bottom());
        } else {
            // In a bottom corner the stack grows upwards. Both bottoms are the last pixel inside,
            // so no 1 is added here.
            EXPECT_EQ(newer->geometry().bottom(), area.bottom() - NotificationPopups::kMargin);
            EXPECT_LT(older->geometry().bottom(), newer->y());
        }
        // Never the focus: the window the user works in keeps it.
        EXPECT_TRUE(newer->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(newer->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_EQ(QApplication::activeWindow(), &focused);

        // A click closes one; the older one takes its place.
        const QPoint newest = newer->pos();
        // Position and geometry are kept now because the clicked popup will be deleted before they
        // are compared.
        const QRect newestGeometry = newer->geometry();
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), newer->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(newer, &click);
        // The popup leaves the list during the click itself, while its widget is deleted on a
        // later turn.
        ASSERT_EQ(popups.showing().size(), 1u);
        EXPECT_EQ(popups.showing()[0], older);
        // QPointer becomes null when its widget is deleted, which is how the wait below can tell.
        // It has to be set while the widget still exists.
        QPointer<QWidget> clicked = newer;
        EXPECT_TRUE(turnsUntil([&] { return clicked.isNull(); }));
        if (c.top) {
            EXPECT_EQ(older->pos(), newest);
        } else {
            // The stack stands on its bottom edge here, so bottoms are compared: popups of
            // different height would differ in their top.
            EXPECT_EQ(older->geometry().bottom(), newestGeometry.bottom());
        }
    }
}

TEST(NotificationPopups, ALongBodyIsShownWholeOnSeveralLines) {
    NotificationPopups popups([] { return QRect(); });
    std::string body = "\u26a0\ufe0f";
    // Forty times nine characters make 360, enough to need wrapping.
    for (int word = 0; word < 40; ++word) body += " shortcut";
    popups.show("Quorvel - Global hot key unavailable", body);
    QWidget* popup = popups.showing()[0];
    // Lays out the labels now, so the heights below are the final ones.
    popup->layout()->activate();
    const QLabel* text = popup->findChildren<QLabel*>().back();
    EXPECT_EQ(popup->width(), NotificationPopups::kWidth);
    // The label must be at least as tall as the wrapped text needs at this width, or lines would
    // be cut off.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // The popup has to grow with the label, or its lower lines would fall outside the window.
    EXPECT_LE(text->geometry().bottom(), popup->height());
}

TEST(NotificationPopups, EachGoesByItselfAfterItsTime) {
    NotificationPopups popups([] { return QRect(); });
    popups.show("Quorvel - Desktop", "body");
    ASSERT_EQ(popups.showing().size(), 1u);
    QPointer<QWidget> popup = popups.showing()[0];
    // The timer is a child of its popup, so it can be found here and is deleted along with it.
    QTimer* timer = popup->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive() && timer->isSingleShot());
    EXPECT_EQ(timer->interval(), NotificationPopups::kShownForMs);

    // Restarting with 0 replaces the real interval, so the test does not wait for it.
    timer->start(0);  // its time, now
    EXPECT_TRUE(turnsUntil([&] { return popup.isNull(); }));
    EXPECT_THAT(popups.showing(), IsEmpty());
}

}  // namespace
}  // namespace quorvel
