// The global, file-local and local windows' lists from the debugging
// information, their name panes, and the RAM-monitor ticks of the family.
#include "cwatch_fixture.h"

#include "tests/core/expr/gdb_print_fixture.h"

#include "core/api/cexp.h"
#include "core/api/err.h"
#include "core/api/load.h"
#include "tests/host/program_fixture.h"
#include "host/frame/app/core_functions.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace qel::host::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
namespace cwatch_cmd = cwatch_command;

class CwatchListsTest : public CwatchTest {
protected:
    std::string valueOf(int kind, const std::string& expression) {
        const int row = find(kind, expression);
        return row < 0 ? "<no row>" : model().list(kind).items[std::size_t(row)].value;
    }
};

TEST_P(CwatchListsTest, TheGlobalWindowListsEveryGlobalWithGdbsValues) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& global = open(kCwatchGlobal, 40);
    EXPECT_THAT(rows(kCwatchGlobal), IsSupersetOf({"x", "b", "A", "a", "arr99", "arr100", "s", "p", "fl", "ip"}));
    EXPECT_THAT(rows(kCwatchGlobal), ::testing::Not(Contains("file_only")));
    EXPECT_EQ(global.panes().name, "prog.elf");
    const std::vector<std::string> names{"x", "b", "A", "a"};
    const auto printed = qel::test::gdbPrinted(folder_.path() / "prog.elf", names, "");
    if (!printed[0]) FAIL() << "gdb is not usable here";
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(valueOf(kCwatchGlobal, names[i]), *printed[i]) << names[i];
    // Built once a load: the rows keep their expansion over later events.
    model().Expand(kCwatchGlobal, find(kCwatchGlobal, "s"), {});
    const auto expanded = rows(kCwatchGlobal);
    global.OnUpdate(1002);
    EXPECT_EQ(rows(kCwatchGlobal), expanded);
    global.OnUpdate(1010);
    EXPECT_LT(rows(kCwatchGlobal).size(), expanded.size());
}

TEST_P(CwatchListsTest, OnlyVisibleRowsAreEvaluated) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    open(kCwatchGlobal, 3);
    const auto& items = model().list(kCwatchGlobal).items;
    ASSERT_GT(items.size(), 3u);
    EXPECT_FALSE(items[0].label.empty());
    EXPECT_TRUE(items[3].label.empty());
    EXPECT_TRUE(items.back().label.empty());
}

TEST_P(CwatchListsTest, FileAndLocalWindowsFollowTheScopeOfTheStop) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& local = open(kCwatchLocal);
    auto& file = open(kCwatchFileLocal);
    // The program counter lies in no scope: empty lists and panes.
    EXPECT_EQ(model().list(kCwatchLocal).count(), 0);
    EXPECT_EQ(local.panes().name, "");
    EXPECT_EQ(file.panes().name, "");

    stopAtLine("prog.c", 23);
    // The stub jumps straight to the line: the block's variable is set here.
    std::uint32_t at = 0;
    ASSERT_EQ(CEXP_Eval("&inner_v", &at), 1);
    poke(at, {4, 0, 0, 0});
    local.OnUpdate(1002);
    file.OnUpdate(1002);
    EXPECT_THAT(rows(kCwatchLocal), Contains("inner_v"));
    EXPECT_EQ(valueOf(kCwatchLocal, "inner_v"), "4");
    EXPECT_EQ(local.panes().name, "sum");
    EXPECT_EQ(local.panes().fileName, "prog.c");
    EXPECT_THAT(rows(kCwatchFileLocal), Contains("file_only"));
    EXPECT_EQ(valueOf(kCwatchFileLocal, "file_only"), "11");
    EXPECT_EQ(file.panes().name, "prog.c");
    // Staying in the scope keeps the rows and their states.
    model().list(kCwatchLocal).items[0].selected = true;
    local.OnUpdate(1002);
    EXPECT_EQ(model().list(kCwatchLocal).selectedIndex(), 0);
}

// A program of two units, built at every level: the constants gcc keeps
// only as their values from -O1 on (a file's statics and a function's
// local) are in the File Local and Local windows with gdb's values, and a
// watch of one reads the same, wherever the constant lies or does not.
TEST_P(CwatchListsTest, ConstantsGccKeepsOnlyAsValuesAreListedWithGdbsValues) {
    if (!connect({})) FAIL() << "qelvarsim did not start";
    const std::vector<std::string> constants{"sep", "bias", "magic"};
    int localsCompared = 0;
    for (const char* level : {"-O0", "-O1", "-O2", "-Os"}) {
        SCOPED_TRACE(level);
        const std::string elf = buildProgram(folder_.path(), kConstantsProgram, level);
        if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
        ASSERT_TRUE(downloadProgram(elf));
        const auto printed = qel::test::gdbPrinted(elf, constants, "");
        const auto step = qel::test::gdbPrinted(elf, {"path_depth::step"}, "");
        if (!printed[0]) FAIL() << "gdb is not usable here";
        auto& local = open(kCwatchLocal);
        auto& file = open(kCwatchFileLocal);
        const char* unit = nullptr;
        std::uint16_t line = 0;
        ASSERT_EQ(LOAD_GetFUNCinfo("paths.c", "path_depth", &unit, &line), 1);
        stopAtLine("paths.c", line);
        local.OnUpdate(1002);
        file.OnUpdate(1002);
        EXPECT_EQ(file.panes().name, "paths.c");
        EXPECT_THAT(rows(kCwatchFileLocal), IsSupersetOf({"sep", "bias", "magic", "calls"}));
        for (std::size_t i = 0; i < constants.size(); ++i) {
            SCOPED_TRACE(constants[i]);
            ASSERT_TRUE(printed[i]) << "gdb cannot print it";
            EXPECT_EQ(valueOf(kCwatchFileLocal, constants[i]), *printed[i]);
            ASSERT_TRUE(model().AddItem(constants[i], kCwatchWatch)) << "ERROR " << ERR_GetErrID();
            EXPECT_EQ(model().list(kCwatchWatch).items.back().value, *printed[i]);
        }
        // Where gdb knows the local without running the program, it holds only its value.
        if (step[0]) {
            EXPECT_THAT(rows(kCwatchLocal), Contains("step"));
            EXPECT_EQ(valueOf(kCwatchLocal, "step"), *step[0]);
            ++localsCompared;
        }
        model().ClearList(kCwatchWatch);
        close(kCwatchLocal);
        close(kCwatchFileLocal);
    }
    EXPECT_GE(localsCompared, 3) << "gdb knew the local at too few levels";
}

TEST_P(CwatchListsTest, RamMonitorTicksSampleEveryKindButTheLocalOne) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    for (int kind = 0; kind < kCwatchKinds; ++kind) open(kind);
    ASSERT_TRUE(model().AddItem("x", kCwatchWatch));
    model().ramMonitorEnabled = true;
    model().samplingPeriod = 100;
    now_ = 99;
    for (auto& view : views_) view->OnUpdate(1204);
    for (int kind = 0; kind < kCwatchKinds; ++kind) EXPECT_EQ(model().list(kind).lastSampleTick, 0u) << kind;
    now_ = 100;
    for (auto& view : views_) view->OnUpdate(1204);
    EXPECT_EQ(model().list(kCwatchWatch).lastSampleTick, 100u);
    EXPECT_EQ(model().list(kCwatchGlobal).lastSampleTick, 100u);
    EXPECT_EQ(model().list(kCwatchFileLocal).lastSampleTick, 100u);
    EXPECT_EQ(model().list(kCwatchLocal).lastSampleTick, 0u);
    model().ramMonitorEnabled = false;
    now_ = 500;
    views_[0]->OnUpdate(1204);
    EXPECT_EQ(model().list(kCwatchWatch).lastSampleTick, 100u);
}

// Services qelvarsim does not offer, on a table whose answers the test sets.
TEST_P(CwatchListsTest, RamMonitorCommandsFollowTheTargetsServices) {
    ASSERT_TRUE(connect({}));
    CoreFunctions core = coreFunctions();
    core.IN1_Get_service_info = [](std::int32_t n) -> std::int32_t { return n == 277 || n == 1024 || n == 1026; };
    core.IN1_Get_mcu_info = [](std::int32_t n) -> std::int32_t { return n == 263 ? 0xFFFF : n == 264 ? 6 : 0; };
    static std::vector<std::uint32_t> areas;
    areas.clear();
    core.IN1_Get_rram_area = [](std::uint32_t* base) -> int {
        *base = 0x1230;
        return 1;
    };
    core.IN1_Get_rram_size = [](std::uint32_t* size) -> int {
        *size = 0x100;
        return 1;
    };
    core.IN1_Set_rram_area = [](std::uint32_t base) -> int {
        areas.push_back(base);
        return 1;
    };
    CwatchModel fake(core, recordingErrors(), {});
    CwatchViewModel watch(fake, kCwatchWatch, prompts_);
    EXPECT_TRUE(watch.enabled(cwatch_cmd::kRamMonitorArea));
    EXPECT_FALSE(watch.enabled(cwatch_cmd::kColour));
    EXPECT_TRUE(watch.enabled(cwatch_cmd::kClear));
    EXPECT_TRUE(watch.enabled(cwatch_cmd::kSampling));
    prompts_.areas = {"nosuch", "10000", "FFF7"};
    ASSERT_TRUE(watch.run(cwatch_cmd::kRamMonitorArea));
    EXPECT_THAT(prompts_.asked, ElementsAre("area 001230", "area 001230", "area 001230"));
    EXPECT_THAT(refusals_, ElementsAre(::testing::StartsWith("current"), "beep", "error 1401"));
    // Aligned down, then moved so that the whole area lies below the top.
    EXPECT_THAT(areas, ElementsAre(0xFF00u));
    // qelvarsim offers none of them.
    CwatchViewModel real(model(), kCwatchGlobal, prompts_);
    EXPECT_FALSE(real.enabled(cwatch_cmd::kRamMonitorArea));
    EXPECT_FALSE(real.enabled(cwatch_cmd::kColour));
    EXPECT_FALSE(real.enabled(cwatch_cmd::kClear));
}

INSTANTIATE_TEST_SUITE_P(Links, CwatchListsTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
