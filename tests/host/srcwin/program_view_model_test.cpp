#include "host/srcwin/program_view_model.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::ProgramViewModel;
using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

// scene.c's lines 3 and 4 hold code at 0x100 and 0x104 in `tick`
// (0x100-0x10F); `table` (0x200-0x20F) has no lines.
class ProgramViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::test::resetFakeCore();
        char pattern[] = "/tmp/qelvar-prgview-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream out(dir_ / "scene.c");
        for (int i = 1; i <= 40; ++i) out << "line " << i << "\n";
        out.close();
        auto& core = fakeCore();
        core.fullPath = (dir_ / "scene.c").string();
        core.objects = {{"tick", 0x100, 0x10F}, {"table", 0x200, 0x20F}};
        core.lineToAddr = {{3, 0x100}, {4, 0x104}, {30, 0x108}};
        core.addrToLine = {{0x100, 3}, {0x104, 4}, {0x108, 30}};
        for (std::uint32_t a = 0x100; a < 0x110; a += 4) core.instructionLength[a] = 4;
        for (std::uint32_t a = 0x200; a < 0x210; a += 2) core.instructionLength[a] = 2;
        core.labels = {{"tick", 0x100}, {"table", 0x200}, {"late", 0x108}};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    std::int32_t keep_ = 0;
    std::string symbol_;
    SourceViewModel view_{core_,
                          {nullptr, [this] { ++errors_; }, [] { return 10; }, [] { return false; }},
                          64};
    int errors_ = 0;
    ProgramViewModel program_{core_, view_,
                              {[this](std::int32_t m) { view_.SetDispMode(m); },
                               [this] {
                                   view_.readPc();
                                   view_.ChgViewPC(view_.pc());
                               },
                               [this](const char* f, std::int32_t t) { return view_.ChgViewSource(f, t); },
                               [this](std::uint32_t a) { return view_.ChgViewAddr(a); },
                               [this] { return keep_; }, [this] { return symbol_; }}};
};

TEST_F(ProgramViewModelTest, AStopReturnsToTheChosenModeOnlyWhenKeepDispModeAsks) {
    struct Case {
        const char* name;
        std::int32_t keep;
        std::int32_t menuMode;
        std::int32_t modeBefore;
        std::uint32_t pc;
        std::int32_t modeAfter;
    };
    const Case cases[] = {
        {"fallen back to disassembly, now in source, mixed chosen", 1, kMixMode, kDisasmMode, 0x104, kMixMode},
        {"the same without the setting", 0, kMixMode, kDisasmMode, 0x104, kDisasmMode},
        {"mixed, source chosen", 1, kSourceMode, kMixMode, 0x104, kSourceMode},
        {"disassembly, no source line at the stop", 1, kSourceMode, kDisasmMode, 0x204, kDisasmMode},
        {"source mode falls back where there is no source", 0, kSourceMode, kSourceMode, 0x204, kDisasmMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keep_ = c.keep;
        program_.menuMode = c.menuMode;
        view_.SetDispMode(c.modeBefore);
        fakeCore().pc = c.pc;
        view_.selectedAddressValid = true;
        program_.StopReaction();
        EXPECT_EQ(view_.displayMode(), c.modeAfter);
        EXPECT_FALSE(view_.selectedAddressValid);
        EXPECT_EQ(view_.pc(), c.pc);
    }
}

TEST_F(ProgramViewModelTest, ALoadRemovesBreaksWhereTheTargetAsksAndShowsTheStartUpSymbol) {
    fakeCore().pc = 0x200;
    struct Case {
        const char* symbol;
        std::int32_t mode;
        std::int32_t top;   // line, or address in disassembly mode
    };
    const Case cases[] = {
        {"tick", kSourceMode, 2},      // its line, 3, on the second row
        {"late", kSourceMode, 29},
        {"table", kDisasmMode, 0x200},  // a label without a source line
        {"nothing", kDisasmMode, 0x200},  // unknown: the program counter
        {"", kDisasmMode, 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        symbol_ = c.symbol;
        fakeCore().marks = {{0x104, "B"}};
        fakeCore().services[1031] = 1;
        program_.LoadReaction();
        EXPECT_TRUE(fakeCore().marks.empty());
        program_.ShowStartupSymbol();
        EXPECT_EQ(view_.displayMode(), c.mode);
        if (c.mode == kSourceMode) EXPECT_EQ(view_.topLine(), c.top);
        else EXPECT_EQ(view_.topAddress(), std::uint32_t(c.top));
    }
    fakeCore().services[1031] = 0;
    fakeCore().marks = {{0x104, "B"}};
    program_.LoadReaction();
    EXPECT_EQ(fakeCore().marks.size(), 1u);
}

TEST_F(ProgramViewModelTest, ARequestedLineIsSelectedWholeAndALineWithoutCodeKeepsTheRequestsAddress) {
    program_.RequestReaction(4, "scene.c", 0x999);
    EXPECT_EQ(view_.displayMode(), kSourceMode);
    EXPECT_EQ(view_.selectionLine, 4);
    EXPECT_EQ(view_.selectionColumn, 0);
    EXPECT_EQ(view_.selectionLength, 1024);
    EXPECT_TRUE(view_.selectedAddressValid);
    EXPECT_EQ(view_.selectedAddress, 0x104u);
    program_.RequestReaction(5, "scene.c", 0x104);
    EXPECT_EQ(view_.selectionLine, 5);
    EXPECT_EQ(view_.selectedAddress, 0x104u);
    // A file that cannot be read: the address in disassembly mode.
    fakeCore().fullPath.clear();
    program_.RequestReaction(9, "gone.c", 0x208);
    EXPECT_EQ(view_.displayMode(), kDisasmMode);
    EXPECT_EQ(view_.topAddress(), 0x208u);
    EXPECT_EQ(view_.selectedAddress, 0x208u);
}

}  // namespace
