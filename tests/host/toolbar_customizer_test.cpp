// The customisation's lists without a window: what is offered, where added
// buttons go, what Shift refuses, what reset and the end of the
// customisation leave on the bar.
#include "host/frame/toolbar/toolbar_customizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qel::host::test {
namespace {

constexpr std::uint32_t kGo = 41200, kCome = 41203, kStep = 41204, kStop = 41210, kBreak = 41213;

ToolBarCustomizer makeCustomizer(const ToolBarButtons& current) {
    return ToolBarCustomizer({{kGo, "Go"}, {kCome, "Come"}, {kStep, "Step"}, {kStop, "Stop"}, {kBreak, "Break"}},
                             {kGo, kCome, 0, kStep}, current);
}

TEST(ToolBarCustomizer, OffersASeparatorAndTheCommandsNotOnTheBar) {
    const ToolBarCustomizer customizer = makeCustomizer({kStop, 0, kGo});
    EXPECT_EQ(customizer.available(), (ToolBarButtons{0, kCome, kStep, kBreak}));
    EXPECT_EQ(customizer.label(0), "Separator");
    EXPECT_EQ(customizer.label(kStop), "Stop");
    EXPECT_EQ(customizer.label(999), "");
}

TEST(ToolBarCustomizer, UnknownAndRepeatedButtonsAreDropped) {
    // A saved layout may name commands this program no longer offers, or
    // one command twice; separators may repeat.
    const ToolBarCustomizer customizer(
        {{kGo, "Go"}, {0, "nothing"}, {kStep, "Step"}, {kGo, "again"}}, {kGo, 77, 0, kStep, kStep},
        {kGo, 999, kGo, 0, 0, kStep});
    EXPECT_EQ(customizer.current(), (ToolBarButtons{kGo, 0, 0, kStep}));
    EXPECT_EQ(customizer.defaults(), (ToolBarButtons{kGo, 0, kStep, kStep}));
    EXPECT_EQ(customizer.available(), (ToolBarButtons{0}));
    EXPECT_EQ(customizer.label(kGo), "Go");
}

struct EditCase {
    const char* name;
    std::function<bool(ToolBarCustomizer&)> edit;
    bool accepted;
    ToolBarButtons current;
};

TEST(ToolBarCustomizer, Edits) {
    const ToolBarButtons start{kStop, 0, kGo};  // available: 0, Come, Step, Break
    const EditCase cases[] = {
        {"add Come at the start", [](auto& c) { return c.add(1, 0, false); }, true, {kCome, kStop, 0, kGo}},
        {"add Break at the end", [](auto& c) { return c.add(3, 3, false); }, true, {kStop, 0, kGo, kBreak}},
        {"add a separator in the middle", [](auto& c) { return c.add(0, 1, false); }, true, {kStop, 0, 0, kGo}},
        {"add past the offered list", [](auto& c) { return c.add(4, 0, false); }, false, start},
        {"add past the end of the bar", [](auto& c) { return c.add(1, 4, false); }, false, start},
        {"add with Shift held", [](auto& c) { return c.add(1, 0, true); }, false, start},
        {"remove the separator", [](auto& c) { return c.remove(1, false); }, true, {kStop, kGo}},
        {"remove the last button", [](auto& c) { return c.remove(2, false); }, true, {kStop, 0}},
        {"remove past the end", [](auto& c) { return c.remove(3, false); }, false, start},
        {"remove with Shift held", [](auto& c) { return c.remove(0, true); }, false, start},
        {"move the last up", [](auto& c) { return c.moveUp(2, false); }, true, {kStop, kGo, 0}},
        {"move the first up", [](auto& c) { return c.moveUp(0, false); }, false, start},
        {"move up past the end", [](auto& c) { return c.moveUp(3, false); }, false, start},
        {"move the first down", [](auto& c) { return c.moveDown(0, false); }, true, {0, kStop, kGo}},
        {"move the last down", [](auto& c) { return c.moveDown(2, false); }, false, start},
        {"move down at the largest position", [](auto& c) { return c.moveDown(SIZE_MAX, false); }, false, start},
        {"move up with Shift held", [](auto& c) { return c.moveUp(1, true); }, false, start},
        {"move down with Shift held", [](auto& c) { return c.moveDown(0, true); }, false, start},
        {"reset", [](auto& c) { return c.reset(), true; }, true, {kGo, kCome, 0, kStep}},
        {"reset with Shift held",
         [](auto& c) { return c.remove(0, true), c.reset(), true; },
         true,
         {kGo, kCome, 0, kStep}},
    };
    for (const EditCase& test : cases) {
        SCOPED_TRACE(test.name);
        ToolBarCustomizer customizer = makeCustomizer(start);
        EXPECT_EQ(test.edit(customizer), test.accepted);
        EXPECT_EQ(customizer.current(), test.current);
    }
}

TEST(ToolBarCustomizer, RemovedCommandsAreOfferedAgainInCatalogueOrder) {
    ToolBarCustomizer customizer = makeCustomizer({kStop, 0, kGo});
    ASSERT_TRUE(customizer.remove(2, false));
    ASSERT_TRUE(customizer.remove(0, false));
    EXPECT_EQ(customizer.available(), (ToolBarButtons{0, kGo, kCome, kStep, kStop, kBreak}));
    EXPECT_EQ(customizer.current(), (ToolBarButtons{0}));
}

TEST(ToolBarCustomizer, TheEndOfTheCustomisationGivesWhatIsWritten) {
    const struct {
        const char* name;
        ToolBarButtons current;
        ToolBarButtons written;
    } cases[] = {
        {"a rearranged bar", {kBreak, 0, kGo}, {kBreak, 0, kGo}},
        {"separators only", {0, 0}, {kGo, kCome, 0, kStep}},
        {"nothing", {}, {kGo, kCome, 0, kStep}},
        {"one button", {kStop}, {kStop}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(makeCustomizer(test.current).finish(), test.written);
    }
}

}  // namespace
}  // namespace qel::host::test
