// A file manager that runs with windows Quorvel can't find is not one with
// no window open: the user is told that, and why where it is known.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFakes.h"
#include "desktops/session/ProgramWindows.h"
#include "desktops/xfce/XfceFinder.h"
#include "engine/FinderScripts.h"
#include "finder/FinderTestSupport.h"

namespace quorvel::xfce::test {
namespace {

using ::testing::HasSubstr;
using desktops::test::DictionaryHost;
using desktops::test::FakeFolderMetadata;
using desktops::test::FakeSession;
using desktops::test::FakeXfceBus;

constexpr unsigned kThunarPid = 4100;

// An order source that matches none of the accessible windows, listing
// windows of the program's of its own that are not those.
class NothingInOrder final : public session::WindowOrder {
public:
    std::string source;
    std::vector<session::X11Window> listed;
    Expected<session::OrderedWindows> topFirst(const std::vector<session::AccessibleWindow>&, unsigned) override {
        return session::OrderedWindows{{}, listed, source};
    }
};

class WindowsNotFound : public finder::test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        session.owners = {{kThunarBusName, kThunarPid}};
    }

    finder::ScriptOutcome alignFrontWindow(session::WindowOrder* order = nullptr) {
        XfceFinder finder(desktops::SessionServices{session, session, metadata, session, {}, {}, order}, bus, desktop(),
                          path("config"));
        DictionaryHost host(finder);
        return finder::runScript(FinderScripts::frontWindowScript("size"), host);
    }

    FakeSession session;
    FakeFolderMetadata metadata;
    FakeXfceBus bus;
};

TEST_F(WindowsNotFound, TheReasonIsGivenWhenWindowsAreThereButCantBeFound) {
    const std::string folder = makeFolder("home/Work");
    struct Case {
        const char* name;
        bool accessible;              // the windows are on the accessibility bus
        const char* source;           // the order source's, or nothing: the fake X11's stacking order
        std::size_t listedElsewhere;  // windows of Thunar's the source lists that are not those
        const char* message;
    };
    const Case cases[] = {
        {"accessibility off", false, nullptr, 0,
         "Thunar is running, but none of its windows could be found: the X11 stacking order holds 2 windows of it "
         "and the accessibility bus none (is accessibility on?"},
        {"native Wayland windows read through X11", true, "the X11 stacking order", 0,
         "the accessibility bus shows 2 windows of it and the X11 stacking order none (they may be Wayland windows, "
         "which X11 does not list)."},
        {"titles that match none", true, "the X11 stacking order", 1,
         "the accessibility bus shows 2 windows of it and the X11 stacking order 1 window, none of the same title."},
        {"a compositor that lists none", true, "sway's focus order", 0,
         "the accessibility bus shows 2 windows of it and sway's focus order none."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.stack.clear();
        for (const char* title : {"Work - Thunar", "Home - Thunar"}) {
            session.add(kThunarPid, "Thunar", title, folder, {"button Reload"});
            session.stack.front().accessible = c.accessible;
        }
        NothingInOrder order;
        order.source = c.source != nullptr ? c.source : "";
        order.listed.assign(c.listedElsewhere, {0x700001, "Thunar", "Thunar", "thunar", kThunarPid});

        const auto outcome = alignFrontWindow(c.source != nullptr ? &order : nullptr);

        ASSERT_TRUE(outcome.error);
        EXPECT_THAT(outcome.error->message, HasSubstr(c.message));
        EXPECT_TRUE(session.events.empty());
    }
}

TEST_F(WindowsNotFound, ThunarWithNoWindowOpenStillHasNone) {
    // Thunar as a daemon, with no window, and with only a window of another program titled like one.
    session.add(4200, "Thunar", "Work - Thunar", makeFolder("home/Work"), {"button Reload"});

    const auto outcome = alignFrontWindow();

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    EXPECT_EQ(outcome.result, "NO_WINDOW");
}

}  // namespace
}  // namespace quorvel::xfce::test
