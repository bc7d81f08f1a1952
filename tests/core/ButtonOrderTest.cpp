/*
 * Checks how buttonRow turns layout constraints into two ordered groups, the leading and the
 * trailing buttons of a row. A table of cases passes ids and constraints in, and both groups are
 * compared including their order.
 */
#include <gtest/gtest.h>

#include "platform/ButtonOrder.h"

namespace quorvel {
namespace {

using A = LayoutAnchor;

TEST(ButtonOrder, TheConstraintsPlaceTheButtonsOfARow) {
    constexpr ViewId kSave = 3, kCancel = 4, kReset = 5, kHelp = 6;
    const LayoutConstraint resetLeft{kReset, A::leading, kContentView, A::leading, 20};
    const LayoutConstraint saveRight{kSave, A::trailing, kContentView, A::trailing, -20};
    // Cancel hangs on Save's leading edge, so once saveRight ties Save to the content view, the
    // trailing group reads Cancel, Save, whatever order the constraints are listed in.
    const LayoutConstraint cancelBeforeSave{kCancel, A::trailing, kSave, A::leading, -10};
    // A vertical edge says nothing about left or right: with this constraint alone the buttons
    // keep their given order.
    const LayoutConstraint bottom{kSave, A::bottom, kContentView, A::bottom, -20};
    struct Case {
        const char* name;
        std::vector<ViewId> buttons;
        std::vector<LayoutConstraint> constraints;
        std::vector<ViewId> leading;
        std::vector<ViewId> trailing;
    };
    const Case cases[] = {
        {"the recorder's row", {kSave, kCancel, kReset}, {bottom, resetLeft, cancelBeforeSave, saveRight},
         {kReset}, {kCancel, kSave}},
        {"no constraints keep the order given", {kSave, kCancel, kReset}, {bottom}, {}, {kSave, kCancel, kReset}},
        {"an unplaced button goes before the chain", {kHelp, kSave, kCancel}, {saveRight, cancelBeforeSave},
         {}, {kHelp, kCancel, kSave}},
        {"a chain without its trailing end is not a chain", {kSave, kCancel}, {cancelBeforeSave}, {},
         {kSave, kCancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonRow row = buttonRow(c.buttons, c.constraints);
        EXPECT_EQ(row.leading, c.leading);
        EXPECT_EQ(row.trailing, c.trailing);
    }
}

}  // namespace
}  // namespace quorvel
