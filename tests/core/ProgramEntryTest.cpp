#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/Program.h"
#include "support/FakePlatform.h"

namespace quorvel::test {
namespace {

// The entry installs the platform behind the shared instances, so this is the
// one test in the process that runs it.
TEST(ProgramEntry, ComposesTheSharedInstancesAndLaunchesThroughTheApplication) {
    FakePlatform fake;
    EXPECT_EQ(runQuorvel(fake.platform()), 0);
    ASSERT_NE(programController(), nullptr);
    const auto lines = fake.log->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Quorvel starting...");
    EXPECT_EQ(lines.back(), "Quorvel ready!");
    EXPECT_EQ(fake.statusBar->items.size(), 1u);

    // The application's reference does not own the controller; the program's does.
    std::weak_ptr<AppDelegate> weak = programController();
    fake.application->terminate();
    EXPECT_EQ(fake.log->lines().back(), "HotKeyManager: Global hotkey unregistered");
    programController().reset();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace quorvel::test
