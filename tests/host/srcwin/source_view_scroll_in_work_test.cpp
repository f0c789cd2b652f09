// Mixed and disassembled lines read the target as they scroll: a scroll
// that reaches the view while target work is under way (the wheel or a key
// let through by the work's pump) leaves them where they are, and a scroll
// after the work moves them. Source lines, read from the file, scroll.
#include "host/srcwin/source_view_model.h"
#include "platform/system/temporary_files.h"
#include "platform/window/target_turn.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::SourceViewModel;

class SourceViewScrollInWork : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_);
        qel::test::useTickScene(dir_.path(), 40);
    }

    qel::srcwin::SourceViewPorts ports() {
        qel::srcwin::SourceViewPorts p;
        p.lineMax = [] { return 4; };
        // As the view asks: no read while target work is under way.
        p.mayRead = [] { return !qel::win::targetTurnHeld(); };
        return p;
    }

    qel::system::TemporaryFolder dir_{"qelvar-srcwork-"};
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    SourceViewModel view_{core_, ports(), 64};
};

TEST_F(SourceViewScrollInWork, MixedAndDisassembledLinesStayPutUntilTheWorkEnds) {
    const struct {
        std::int32_t mode;
        std::function<int()> show;
    } cases[] = {
        {kMixMode,
         [this] {
             const int shown = view_.ChgViewSource("scene.c", 2);
             view_.OnMixMode();
             return shown;
         }},
        // An address without a source line.
        {kDisasmMode, [this] { return view_.ChgViewAddr(0x200); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(c.show(), 1);
        ASSERT_EQ(view_.displayMode(), c.mode);
        const std::int32_t line = view_.topLine();
        const std::uint32_t address = view_.topAddress();
        {
            const qel::win::TargetTurn step;
            // Line down, page down, the thumb, the bottom.
            for (const std::int32_t code : {1, 3, 5, 7}) view_.VScroll(code, 3);
            EXPECT_EQ(view_.topLine(), line);
            EXPECT_EQ(view_.topAddress(), address);
        }
        // A line down after the work moves them.
        view_.VScroll(1, 0);
        EXPECT_TRUE(view_.topLine() != line || view_.topAddress() != address);
    }
}

TEST_F(SourceViewScrollInWork, SourceLinesScrollDuringTheWork) {
    ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
    ASSERT_EQ(view_.displayMode(), kSourceMode);
    const std::int32_t line = view_.topLine();
    const qel::win::TargetTurn download;
    view_.VScroll(1, 0);
    EXPECT_EQ(view_.topLine(), line + 1);
}

}  // namespace
