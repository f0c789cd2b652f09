#include "host/srcwin/coverage_base.h"
#include "host/srcwin/source_view_model.h"
#include "platform/system/temporary_files.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

// The tick scene of the fake core.
class SourceViewModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(dir_);
        qel::test::useTickScene(dir_.path(), 40);
    }

    qel::srcwin::SourceViewPorts ports() {
        qel::srcwin::SourceViewPorts p;
        p.showError = [this] { ++errors_; };
        p.showErrorId = [this](std::uint32_t id) { errorIds_.push_back(id); };
        p.beep = [this] { ++beeps_; };
        p.lineMax = [] { return 10; };
        p.setFilename = [this](const std::string& f) { title_ = f; };
        return p;
    }

    qel::system::TemporaryFolder dir_{"qelvar-srcmodes-"};
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    int errors_ = 0;
    int beeps_ = 0;
    std::vector<std::uint32_t> errorIds_;
    std::string title_;
    // Must stay last: members are built in the order declared, and the model takes core_ and
    // callbacks that write to the fields above. It is also destroyed first, while those fields
    // still exist.
    SourceViewModel view_{core_, ports(), 64};
};

TEST_F(SourceViewModesTest, SourceModeFromDisassemblyNeedsASourceLineForTheTopAddress) {
    view_.ChgViewAddr(0x204);
    ASSERT_EQ(view_.displayMode(), kDisasmMode);
    view_.OnSourceMode();
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(errorIds_, std::vector<std::uint32_t>{400});
    // Mix Mode says nothing.
    view_.OnMixMode();
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(errorIds_.size(), 1u);

    view_.ChgViewAddr(0x104);
    view_.OnSourceMode();
    EXPECT_EQ(view_.displayMode(), kSourceMode);
    EXPECT_EQ(view_.topLine(), 4);
    EXPECT_EQ(title_, fakeCore().fullPath);
}

TEST_F(SourceViewModesTest, TheModesCarryTheTopLineAndTopAddressAcross) {
    ASSERT_EQ(view_.ChgViewSource("scene.c", 2), 1);
    view_.OnDisasmMode();
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(view_.topAddress(), 0x100u);  // line 3, the first with code from 2 on
    EXPECT_EQ(title_, "");
    view_.OnMixMode();
    EXPECT_EQ(view_.displayMode(), kMixMode);
    EXPECT_EQ(view_.topLine(), 3);
    EXPECT_GT(view_.mix().GetCount(), 0);
    view_.OnSourceMode();
    EXPECT_EQ(view_.displayMode(), kSourceMode);
    EXPECT_EQ(view_.topLine(), 3);
}

TEST_F(SourceViewModesTest, ASelectionDraggedLeftTurnsAroundAtItsStart) {
    struct Case {
        std::int32_t from;
        std::int32_t to;
        std::int32_t column;
        std::int32_t length;
    };
    // The column is the smaller end and the length the distance between the ends: 10 to 4 gives
    // column 4, length 6. A negative end counts as 0, so 3 to -2 has length 3, and a click that
    // does not move still selects one character.
    const Case cases[] = {
        {10, 4, 4, 6},
        {3, -2, 0, 3},  // left of the text cell
        {5, 5, 5, 1},
        {2, 8, 2, 6},
    };
    ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        view_.BeginSelection(3, c.from);
        EXPECT_TRUE(view_.selecting);
        EXPECT_TRUE(view_.selectedAddressValid);
        view_.ExtendSelection(c.to);
        view_.EndSelection();
        EXPECT_FALSE(view_.selecting);
        EXPECT_EQ(view_.selectionColumn, c.column);
        EXPECT_EQ(view_.selectionLength, c.length);
    }
}

TEST_F(SourceViewModesTest, ADoubleClickSelectsTheWordAroundTheColumn) {
    struct Case {
        std::int32_t line;
        std::int32_t column;
        std::string text;
        bool hasAddress;
    };
    const Case cases[] = {
        {3, 8, "count_max", true},
        {4, 3, "a.b", true},
        {4, 4, "a.b", true},
        {3, 4, "=", true},  // not a word character: the column only
        {1, 5, "counter", false},
    };
    ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view_.BeginSelection(c.line, c.column);
        view_.EndSelection();
        view_.SelectWord();
        std::string text;
        ASSERT_TRUE(view_.GetFindString(text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(view_.selectedAddressValid, c.hasAddress);
    }
    view_.ResetFindPos();
    std::string none;
    EXPECT_FALSE(view_.GetFindString(none));
}

TEST_F(SourceViewModesTest, ViewSourceShowsTheFileOrTheFunctionAndFallsBackToItsAddress) {
    view_.ChgViewAddr(0x200);
    fakeCore().fullPath = (dir_.path() / "scene.c").string();
    // In disassembly mode a chosen function is shown by its address.
    view_.ViewSourceChosen("scene.c", 3, 0x100);
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(view_.topAddress(), 0x100u);
    view_.SetDispMode(kSourceMode);
    // The chosen line is 4 but the top line is 3, so the function shows with one line above it.
    view_.ViewSourceChosen("scene.c", 4, 0x104);
    EXPECT_EQ(view_.displayMode(), kSourceMode);
    EXPECT_EQ(view_.topLine(), 3);
}

// Works without the fixture, so it resets the shared fake core itself. Bases go down to a multiple
// of 0x10000: 3FFFF becomes 0x30000, and the label start at 0x23456 becomes 0x20000.
TEST(CoverageBase, TheBaseIsRoundedClippedAndSetOnlyWhenItChanges) {
    qel::test::resetFakeCore();
    auto& core = fakeCore();
    core.highestAddress = 0xFFFFF;
    core.services[1002] = 0x10000;
    core.labels = {{"start", 0x23456}};
    const qel::host::CoreFunctions functions = qel::test::fakeCoreFunctions();
    using R = qel::srcwin::CoverageBase::Result;
    struct Case {
        const char* text;
        bool targetFails;
        R result;
        std::uint32_t base;
        int sets;
    };
    const Case cases[] = {
        {"30000", false, R::Done, 0x30000, 1},
        {"3FFFF", false, R::Done, 0x30000, 1},
        {"start", false, R::Done, 0x20000, 1},
        {"FFFFF", false, R::Done, 0xF0000, 1},       // the limit
        {"10000", false, R::Done, 0x10000, 0},       // unchanged: nothing set
        {"zz", false, R::EvaluationFailed, 0x10000, 0},
        {"80000000", false, R::OutOfRange, 0x10000, 0},
        {"50000", true, R::SetFailed, 0x10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        core.coverageBaseSets = 0;
        core.coverageBaseFails = c.targetFails;
        // A new object for each row starts again from 0x10000; without it the unchanged row and
        // the failing rows would depend on the row before. A failure of any kind leaves that base
        // in place.
        qel::srcwin::CoverageBase base(functions, 0x10000);
        EXPECT_EQ(base.limit, 0xF0000u);
        EXPECT_EQ(base.rangeText(), "0 - F0000:");
        EXPECT_EQ(base.Apply(c.text), c.result);
        EXPECT_EQ(base.base, c.base);
        EXPECT_EQ(core.coverageBaseSets, c.sets);
    }
}

}  // namespace
