// The customisation's lists without a window: what is offered, where added
// buttons go, what Shift refuses, what reset and the end of the
// customisation leave on the bar.
#include "host/frame/commands/command_table.h"
#include "host/frame/toolbar/toolbar_customizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qel::host::test {
namespace {

// The arguments are the catalogue, the default bar and the current bar, in that order. The
// expected lists below depend on the catalogue's order, so moving an entry here changes what
// available() must return. Stop and Break are in the catalogue but not in the defaults, so a bar
// holding either one differs from a reset bar.
ToolBarCustomizer makeCustomizer(const ToolBarButtons& current) {
    return ToolBarCustomizer(
        {{kCmdGo, "Go"}, {kCmdCome, "Come"}, {kCmdStep, "Step"}, {kCmdStop, "Stop"}, {kCmdBreak, "Break"}},
        {kCmdGo, kCmdCome, 0, kCmdStep}, current);
}

TEST(ToolBarCustomizer, OffersASeparatorAndTheCommandsNotOnTheBar) {
    const ToolBarCustomizer customizer = makeCustomizer({kCmdStop, 0, kCmdGo});
    // Stop and Go are on the bar, so the other three commands remain, in catalogue order, behind a
    // leading 0 for the separator. The 0 stays on offer although the bar already holds one.
    EXPECT_EQ(customizer.available(), (ToolBarButtons{0, kCmdCome, kCmdStep, kCmdBreak}));
    EXPECT_EQ(customizer.label(0), "Separator");
    EXPECT_EQ(customizer.label(kCmdStop), "Stop");
    EXPECT_EQ(customizer.label(999), "");
}

TEST(ToolBarCustomizer, UnknownAndRepeatedButtonsAreDropped) {
    // A saved layout may name commands this program no longer offers, or
    // one command twice; separators may repeat.
    const ToolBarCustomizer customizer(
        {{kCmdGo, "Go"}, {0, "nothing"}, {kCmdStep, "Step"}, {kCmdGo, "again"}}, {kCmdGo, 77, 0, kCmdStep, kCmdStep},
        {kCmdGo, 999, kCmdGo, 0, 0, kCmdStep});
    // From {Go, 999, Go, 0, 0, Step}, 999 goes because the catalogue lacks it and the second Go
    // goes as a repeat, while both zeros stay.
    EXPECT_EQ(customizer.current(), (ToolBarButtons{kCmdGo, 0, 0, kCmdStep}));
    // The defaults lose only the unknown 77. Their repeated Step is kept, unlike a repeat on the
    // current bar.
    EXPECT_EQ(customizer.defaults(), (ToolBarButtons{kCmdGo, 0, kCmdStep, kCmdStep}));
    // Go and Step are both on the bar, and the catalogue's own entry for 0 does not produce a
    // second separator.
    EXPECT_EQ(customizer.available(), (ToolBarButtons{0}));
    // When the catalogue names a command twice, the first label wins.
    EXPECT_EQ(customizer.label(kCmdGo), "Go");
}

// One edit on a fresh bar: what the call returns, and the whole bar expected afterwards. A refused
// edit expects the starting bar, which shows that it changed nothing.
struct EditCase {
    const char* name;
    std::function<bool(ToolBarCustomizer&)> edit;
    bool accepted;
    ToolBarButtons current;
};

TEST(ToolBarCustomizer, Edits) {
    const ToolBarButtons start{kCmdStop, 0, kCmdGo};  // available: 0, Come, Step, Break
    // add() takes an index into available(), a position on the bar and the Shift state; the other
    // edits take a position and the Shift state. So add(1, 0, false) puts available()[1], Come,
    // before Stop. With three buttons on the bar, position 3 appends and 4 is refused. The
    // SIZE_MAX case matters because adding one to it wraps to 0, which would pass a plain upper
    // bound check.
    const EditCase cases[] = {
        {"add Come at the start", [](auto& c) { return c.add(1, 0, false); }, true, {kCmdCome, kCmdStop, 0, kCmdGo}},
        {"add Break at the end", [](auto& c) { return c.add(3, 3, false); }, true, {kCmdStop, 0, kCmdGo, kCmdBreak}},
        {"add a separator in the middle", [](auto& c) { return c.add(0, 1, false); }, true, {kCmdStop, 0, 0, kCmdGo}},
        {"add past the offered list", [](auto& c) { return c.add(4, 0, false); }, false, start},
        {"add past the end of the bar", [](auto& c) { return c.add(1, 4, false); }, false, start},
        {"add with Shift held", [](auto& c) { return c.add(1, 0, true); }, false, start},
        {"remove the separator", [](auto& c) { return c.remove(1, false); }, true, {kCmdStop, kCmdGo}},
        {"remove the last button", [](auto& c) { return c.remove(2, false); }, true, {kCmdStop, 0}},
        {"remove past the end", [](auto& c) { return c.remove(3, false); }, false, start},
        {"remove with Shift held", [](auto& c) { return c.remove(0, true); }, false, start},
        {"move the last up", [](auto& c) { return c.moveUp(2, false); }, true, {kCmdStop, kCmdGo, 0}},
        {"move the first up", [](auto& c) { return c.moveUp(0, false); }, false, start},
        {"move up past the end", [](auto& c) { return c.moveUp(3, false); }, false, start},
        {"move the first down", [](auto& c) { return c.moveDown(0, false); }, true, {0, kCmdStop, kCmdGo}},
        {"move the last down", [](auto& c) { return c.moveDown(2, false); }, false, start},
        {"move down at the largest position", [](auto& c) { return c.moveDown(SIZE_MAX, false); }, false, start},
        {"move up with Shift held", [](auto& c) { return c.moveUp(1, true); }, false, start},
        {"move down with Shift held", [](auto& c) { return c.moveDown(0, true); }, false, start},
        {"reset", [](auto& c) { return c.reset(), true; }, true, {kCmdGo, kCmdCome, 0, kCmdStep}},
        {"reset with Shift held",
         [](auto& c) { return c.remove(0, true), c.reset(), true; },
         true,
         {kCmdGo, kCmdCome, 0, kCmdStep}},
    };
    for (const EditCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new customizer for each case keeps one edit from shifting the positions and offered
        // indexes that the next one relies on.
        ToolBarCustomizer customizer = makeCustomizer(start);
        EXPECT_EQ(test.edit(customizer), test.accepted);
        EXPECT_EQ(customizer.current(), test.current);
    }
}

TEST(ToolBarCustomizer, RemovedCommandsAreOfferedAgainInCatalogueOrder) {
    ToolBarCustomizer customizer = makeCustomizer({kCmdStop, 0, kCmdGo});
    // The higher position is removed first, so that Stop is still at position 0 for the second
    // call.
    ASSERT_TRUE(customizer.remove(2, false));
    ASSERT_TRUE(customizer.remove(0, false));
    // Stop was removed last, yet it comes back between Step and Break, because the offered list
    // follows the catalogue and not the order of removal.
    EXPECT_EQ(customizer.available(), (ToolBarButtons{0, kCmdGo, kCmdCome, kCmdStep, kCmdStop, kCmdBreak}));
    EXPECT_EQ(customizer.current(), (ToolBarButtons{0}));
}

// finish() returns the bar as it stands if it holds at least one command, and the defaults if it
// is empty or has only separators. A lone button comes back without a separator here;
// writeToolBarLayout() is what adds one.
TEST(ToolBarCustomizer, TheEndOfTheCustomisationGivesWhatIsWritten) {
    const struct {
        const char* name;
        ToolBarButtons current;
        ToolBarButtons written;
    } cases[] = {
        {"a rearranged bar", {kCmdBreak, 0, kCmdGo}, {kCmdBreak, 0, kCmdGo}},
        {"separators only", {0, 0}, {kCmdGo, kCmdCome, 0, kCmdStep}},
        {"nothing", {}, {kCmdGo, kCmdCome, 0, kCmdStep}},
        {"one button", {kCmdStop}, {kCmdStop}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(makeCustomizer(test.current).finish(), test.written);
    }
}

}  // namespace
}  // namespace qel::host::test
