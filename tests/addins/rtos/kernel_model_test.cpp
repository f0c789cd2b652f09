// The kernel-state window's model against qelvarsim: the rows of every mode
// of a kernel image, the refusals of a snapshot, damaged kernel data, and
// the status texts.
#include "kernel_fixture.h"

#include "core/api/in1.h"
#include "core/api/load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qel::rtos::test {
namespace {

using qel::test::KernelImage;
using qel::test::sampleKernel;
using Lines = std::vector<std::string>;

// Every symbol name one of the core's enumerations gives.
Lines symbolNames(std::int32_t (*enumerate)(std::int32_t, const char**, std::uint32_t*, std::int32_t)) {
    Lines names;
    const char* name = nullptr;
    std::uint32_t value = 0;
    // Mode 2 starts the enumeration and mode 3 asks for the next symbol; the first result other
    // than 1 ends it. Passing 2 again would start over.
    for (std::int32_t mode = 2; enumerate(1, &name, &value, mode) == 1; mode = 3) names.emplace_back(name);
    return names;
}

bool holds(const Lines& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One image feeds all the expectations, so a change to the sample usually touches several of them:
// task 3 waits in the task list, in the timeout queue and on event flag 1.
TEST_P(KernelModelTest, EveryModeOfASampleKernel) {
    KernelViewModel& m = open(sampleKernel());
    EXPECT_EQ(rows(kModeTask),
              (Lines{"  1|010000H|(_start)|  1|RUN|0000H|-----|-----|-------",
                     "  2|010001H|(worker)|  2|RDY|0001H|-----|-----|-------",
                     "  3|020000H|(--------)|  3|WAI(FLG-TMO)|0000H|0010H|0010H|TWF_ORW+TWF_CLR",
                     "  4|020000H|(--------)|---|DMT|-----|-----|-----|-------",
                     "  5|020000H|(--------)|  2|WAI(DLY)-SUS-PAUSE|0002H|0030H|-----|-------"}));
    EXPECT_EQ(rows(kModeReadyQueue), (Lines{"  1|1(_start)", "  2|2(worker)"}));
    // The times agree with the task rows above: task 3 has 0010H and task 5 has 0030H.
    EXPECT_EQ(rows(kModeTimeoutQueue), (Lines{"0010H|  3(--------)[flg]", "0030H|  5(--------)[dly][s]"}));
    EXPECT_EQ(rows(kModeEventFlag), (Lines{"  1|00FFH|3(--------)[tmo], 5(--------)[s]", "  2|0001H|"}));
    EXPECT_EQ(rows(kModeSemaphore), (Lines{"  1|0003H|0002H|"}));
    EXPECT_EQ(rows(kModeMailbox), (Lines{"  1|0002H|0004H|Msg  0000H, 0000H", "  2|0000H|0004H|"}));
    EXPECT_EQ(rows(kModeCyclicHandler),
              (Lines{"  1|010000H|(_start)|0100H|0005H|TCY_ON", "  2|010001H|(worker)|0200H|0006H|TCY_OFF"}));
    EXPECT_EQ(rows(kModeAlarmHandler), (Lines{"  1|010001H|(worker)|0000H : 0000H : 0040H"}));
    EXPECT_EQ(rows(kModeMemoryPool), (Lines{"[F]  1|034000H|      64|            4|  2 (------------0101)"}));
    const StatusTexts s = m.Status();
    EXPECT_EQ(s.runTask, "[1] (_start)");
    EXPECT_EQ(s.priorityRunTask, "[1] (_start)");
    EXPECT_EQ(s.remainHandler, "1 ( Now System Clock Count = 0001H:0002H:0003H )");
    EXPECT_EQ(s.priorityCount, "3");
    EXPECT_TRUE(target_.shown.empty());
}

// The first four cases probe both ends of the range: 0x10100 and 0x101FF are refused, 0x100FF and
// 0x10200 accepted. The last two keep the program counter outside it and vary only the debug mode:
// 0x7F is refused although its low seven bits are set, 0xFF is accepted.
TEST_P(KernelModelTest, TheSnapshotIsRefusedWhileTheKernelInitialises) {
    struct Case {
        std::uint32_t pc;
        std::uint32_t debugMode;
        bool valid;
    };
    // __SYS_INITIAL 0x10100 up to, not including, __END_INIT 0x10200.
    for (const Case& c : {Case{0x10100, 0x80, false}, Case{0x101FF, 0x80, false}, Case{0x10200, 0x80, true},
                          Case{0x100FF, 0x80, true}, Case{0x10000, 0x7F, false}, Case{0x10000, 0xFF, true}}) {
        KernelImage image = sampleKernel();
        image.tables["__DBG_MODE"] = {1, {c.debugMode}};
        KernelViewModel& m = open(image, c.pc);
        EXPECT_EQ(m.Info().IsValid(), c.valid ? 1 : 0) << std::hex << c.pc << " " << c.debugMode;
        EXPECT_EQ(m.RowCount(), c.valid ? 5 : 0);
        EXPECT_EQ(m.Status().runTask, c.valid ? "[1] (_start)" : "");
        // A refusal is an ordinary state of the target and shows no error, unlike the unreadable
        // and damaged tables further down.
        EXPECT_TRUE(target_.shown.empty());
    }
}

TEST_P(KernelModelTest, ConfigurationNeedsEverySymbolOfItsKinds) {
    struct Case {
        const char* omitted;
        bool configured;
    };
    // The first five symbols are required: without one the version stays 0 and the mode command is
    // disabled. The last two are optional, and leaving them out must not disable the window.
    for (const Case& c : {Case{"kn_version", false}, Case{"__DBG_MODE", false}, Case{"USE_TIMER", false},
                          Case{"__NUM_MPL", false}, Case{"__D_CHCB_ENT", false}, Case{"__TCB_flg", true},
                          Case{"_memunits", true}}) {
        KernelImage image = sampleKernel();
        image.omit(c.omitted);
        KernelViewModel& m = open(image);
        EXPECT_EQ(m.Info().GetVersion() != 0, c.configured) << c.omitted;
        EXPECT_EQ(m.State(kn_command::kModeFirst).enabled, c.configured) << c.omitted;
    }
    // Without cyclic handlers their tables must exist but are not read.
    KernelImage none = sampleKernel();
    none.values["__NUM_CYH"] = 0;
    // The test of unreadable tables uses this same address to make a read fail, so a valid
    // snapshot here shows that the table was skipped.
    none.tables["__D_CHCB_ENT"].at = 0x2000000;
    KernelViewModel& m = open(none);
    EXPECT_EQ(m.Info().IsValid(), 1);
    EXPECT_TRUE(rows(kModeCyclicHandler).empty());
    // Counts keep their low eight bits: 300 stores as 44.
    KernelImage wide = sampleKernel();
    // 300 is 0x12C, and its low byte 0x2C is 44.
    wide.values["__NUM_PRI"] = 300;
    // Opening again destroys the model that m refers to, so m must not be used from here on.
    EXPECT_EQ(open(wide).Info().count(KnCount::Priorities), 44u);
}

// The two switches are locals of the kernel's start-up module, not
// globals: the model selects that module, by either of its names, to read
// them, and leaves it current when no module was current before.
TEST_P(KernelModelTest, TheSwitchesAreReadAsLocalsOfTheStartupModule) {
    for (const std::string unit : {"crt0kn.rvn", "start.rvn", ""}) {
        KernelImage image = sampleKernel();
        image.startupUnit = unit;
        // Only this switch is turned off. The other must still read 1, which shows that the two
        // are looked up separately.
        image.values["USE_TIMER"] = 0;
        KernelViewModel& m = open(image);
        ASSERT_EQ(m.Info().IsValid(), 1) << unit;
        EXPECT_EQ(m.Info().useTimer(), 0u) << unit;
        EXPECT_EQ(m.Info().useSystemTime(), 1u) << unit;
        // The sample has two tasks in the timeout queue, so the empty list comes from the switch
        // and not from missing data.
        EXPECT_TRUE(rows(kModeTimeoutQueue).empty()) << unit;
        const char* current = LOAD_GetNowObj();
        EXPECT_EQ(current ? std::string(current) : "", unit);
        const Lines locals = symbolNames(LOAD_LocalSymToVal);
        const Lines globals = symbolNames(LOAD_GlobalSymToVal);
        // Being absent from the globals matters as much as being present in the locals: if the
        // names were global too, a plain lookup would find them and the test would pass without
        // any module being selected.
        for (const char* name : qel::test::kStartupLocals) {
            EXPECT_TRUE(holds(locals, name)) << unit << " " << name;
            EXPECT_FALSE(holds(globals, name)) << unit << " " << name;
        }
        EXPECT_TRUE(target_.shown.empty()) << unit;
    }
}

// Tables whose last byte is the top of memory are read whole.
TEST_P(KernelModelTest, TablesEndingAtTheTopOfMemoryAreReadWhole) {
    open(sampleKernel());
    // The rows are copied from the unmoved sample before the loop replaces the model, and serve as
    // the reference for each moved table.
    const Lines expected = rows(kModeTask);
    for (const char* table : {"__TCB_stat", "__D_TCB_ENT", "__TCB_for"}) {
        KernelImage image = sampleKernel();
        qel::test::placeAtTop(image.tables[table]);
        KernelViewModel& m = open(image);
        std::uint32_t address = 0;
        EXPECT_EQ(LOAD_SymToVal(1, table, &address), 1);
        // Checks the premise through the loaded symbol: the last byte is at address plus size
        // minus 1, so a table of 5 bytes would have to start 4 below the top. Reading even one
        // byte past the table would leave memory.
        EXPECT_EQ(address + image.tables[table].bytes() - 1, qel::test::kTopOfMemory) << table;
        EXPECT_EQ(m.Info().IsValid(), 1) << table;
        EXPECT_EQ(rows(kModeTask), expected) << table;
        EXPECT_EQ(rows(kModeTimeoutQueue), (Lines{"0010H|  3(--------)[flg]", "0030H|  5(--------)[dly][s]"}))
            << table;
        EXPECT_TRUE(target_.shown.empty()) << table;
    }
}

TEST_P(KernelModelTest, ATableThatCannotBeReadLeavesTheSnapshotInvalidWithTheErrorShownOnce) {
    for (const char* table : {"__TCB_stat", "__D_TCB_ENT"}) {
        KernelImage image = sampleKernel();
        image.tables[table].at = 0x2000000;
        KernelViewModel& m = open(image);
        EXPECT_EQ(m.Info().IsValid(), 0) << table;
        EXPECT_EQ(target_.shown, Lines{"current"}) << table;
        EXPECT_EQ(m.Status().runTask, "");
        // The recording target is shared by both rounds, so without this the second would also see
        // the first one's error.
        target_.shown.clear();
    }
}

// Damaged kernel data: each gives 20002 once, no rows and empty status
// texts, and a good stop afterwards shows the rows again.
TEST_P(KernelModelTest, DamagedKernelDataIsReportedOnceAndTheNextGoodStopShowsData) {
    struct Case {
        const char* what;
        std::function<void(KernelImage&)> damage;
    };
    // With five tasks, values[4] is the link of task 5, and 0 and 6 fall just outside 1 to 5.
    // Linking task 5 to itself keeps each link in range, yet the chain from task 3 goes 3, 5, 5
    // and never returns to its head, so a walk waiting only for the head would not end.
    const Case cases[] = {
        {"link 0", [](KernelImage& k) { k.tables["__TCB_for"].values[4] = 0; }},
        {"link past the tasks", [](KernelImage& k) { k.tables["__TCB_for"].values[4] = 6; }},
        {"link 255", [](KernelImage& k) { k.tables["__TCB_for"].values[2] = 255; }},
        {"cycle missing the head", [](KernelImage& k) { k.tables["__TCB_for"].values[4] = 5; }},
        {"flag queue head out of range", [](KernelImage& k) { k.tables["__FCB_flgQ"].values[0] = 9; }},
        {"ready head out of range", [](KernelImage& k) { k.tables["__RdyQ"].values[2] = 200; }},
        {"running task out of range", [](KernelImage& k) { k.tables["__RUNtsk"].values[0] = 6; }},
        {"timer queue head out of range", [](KernelImage& k) { k.tables["__TmrQ"].values[0] = 7; }},
        {"alarms to run above the alarm count", [](KernelImage& k) { k.tables["__AHCB_stat"].values[0] = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KernelImage image = sampleKernel();
        c.damage(image);
        KernelViewModel& m = open(image);
        EXPECT_EQ(target_.shown, Lines{"error 20002"});
        EXPECT_EQ(m.Info().IsValid(), 0);
        for (int mode = 0; mode < kViewModes; ++mode) EXPECT_TRUE(rows(mode).empty()) << mode;
        EXPECT_EQ(m.Status().runTask, "");
        EXPECT_EQ(m.Status().remainHandler, "");
        // Cleared so that the check after the next stop sees only errors raised by that stop.
        target_.shown.clear();
        // The kernel mends its data; the next stop shows it.
        const KernelImage good = sampleKernel();
        // These are the tables damaged by the cases above. A new case that damages another one
        // must add it here, or the good stop will still find bad data.
        for (const char* table : {"__TCB_for", "__FCB_flgQ", "__RdyQ", "__RUNtsk", "__TmrQ", "__AHCB_stat"}) {
            const auto& t = good.tables.at(table);
            std::vector<std::uint8_t> bytes;
            // Each value is written back as one byte, which fits only tables with one-byte
            // entries.
            for (const std::uint32_t v : t.values) bytes.push_back(static_cast<std::uint8_t>(v));
            // The memory is mended in place, without loading again, so the same model object has
            // to recover from its invalid snapshot.
            poke(m.Info().tableAddress(tableByName(table)), bytes);
        }
        // 1002 is the update that tells the model the target has stopped, and it makes it take a
        // new snapshot.
        m.OnUpdate(1002);
        EXPECT_TRUE(target_.shown.empty());
        EXPECT_EQ(rows(kModeTask).size(), 5u);
        EXPECT_EQ(m.Status().runTask, "[1] (_start)");
        target_.shown.clear();
    }
}

// The parameterised tests run once for each link listed here, at present over TCP alone.
INSTANTIATE_TEST_SUITE_P(Links, KernelModelTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
