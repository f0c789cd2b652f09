#include "sim_command_fixture.h"

#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/kernel_status_text.h"
#include "platform/window/message_ids.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"
#include "platform/window/window_registry.h"
#include "tests/support/kernel_image/kernel_image.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using targetgui::core;

class KernelStateTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(ini_) << "[OTHER]\nFMT=3\nOMF=15\n";
        ASSERT_EQ(core().IN1_Put_PC(0x10000), 1);
        clearError();
    }
    // Builds the image and downloads it with the load command.
    void download(const KernelImage& image) {
        static int serial = 0;
        const std::string name = "kernel" + std::to_string(++serial);
        ASSERT_TRUE(buildKernelImage(image, folder_, name)) << "gcc -m32 is not usable";
        ASSERT_EQ(run("load " + name + ".elf"), 1) << error();
        // What the host's event dispatch does after a download.
        targetgui::commandLanguage().happen(1010);
        takeOutput();
        clearError();
    }
    std::string kn(const std::string& arguments) {
        clearError();
        result_ = run("kn " + arguments);
        return takeOutput();
    }
    int result_ = 0;
};

TEST(KernelStatusText, StateBytes) {
    struct Case {
        std::uint8_t state;
        bool running;
        const char* text;
    };
    for (const Case& c : {Case{14 | 0x80 | 0x40, false, "WAI(FLG-TMO)-SUS-PAUSE"}, Case{0, false, "RDY"},
                          Case{0, true, "RUN"}, Case{0x80, true, "SUS"}, Case{0x40, true, "RUN-PAUSE"},
                          Case{1, false, "DMT"}, Case{0x81 | 0x40, false, "NO Status!!"},
                          Case{2 | 0x80, false, "WAI(SLP)-SUS"}, Case{18, false, "WAI(SEM)"},
                          Case{22, false, "WAI(SEM-TMO)"}, Case{34, false, "WAI(MBX)"},
                          Case{38, false, "WAI(MBX-TMO)"}, Case{42, false, "WAI(SLP-TMO)"}}) {
        std::string expected = std::string("  ") + c.text;
        expected.resize(25, ' ');
        EXPECT_EQ(targetgui::taskStatusText(c.state, c.running), expected) << int{c.state};
    }
}

TEST_F(KernelStateTest, EveryDisplayOfASampleKernel) {
    download(sampleKernel());
    EXPECT_EQ(kn(""),
              "  ID (   name   )  Pri  Status                 wup_count  timeout  flg_ptn  flg_mode\n"
              "   1 (_start    )    1  RUN                    0000H      -----    -----    -------\n"
              "   2 (worker    )    2  RDY                    0001H      -----    -----    -------\n"
              "   3 (----------)    3  WAI(FLG-TMO)           0000H      0010H    0010H    TWF_ORW+TWF_CLR\n"
              "   4 (----------)  ---  DMT                    -----      -----    -----    -------\n"
              "   5 (----------)    2  WAI(DLY)-SUS-PAUSE     0002H      0030H    -----    -------\n")
        << error();
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(kn("rq"), "  Pri   RdyQ\n    1    1 \n    2    2 \n");
    EXPECT_EQ(kn("T"), "  TimerQ   Value\n     3     0010H\n     5     0030H\n");
    EXPECT_EQ(kn("flg"), "  ID  flg_ptn  flagQ\n   1  00FFH    3 5 \n   2  0001H    \n");
    EXPECT_EQ(kn("SEM"), "  ID  Count  semQ\n   1  0002H  \n");
    EXPECT_EQ(kn("mbx"), "  ID  Msg_cnt  MAXmsg  WaitQueue(Message)\n"
                         "   1  0002H    0004H   Msg  0000H 0000H \n"
                         "   2  0000H    0004H   \n");
    EXPECT_EQ(kn("cyc"), "  ID  interval  count  Status\n   1  0100H     0005H  TCY_ON\n"
                         "   2  0200H     0006H  TCY_OFF\n");
    EXPECT_EQ(kn("ALH"), "  Now System Clock Count = 0001H:0002H:0003H\n  Remain Handler = 1\n"
                         "  ID  Entry   ( Symbol ) Time\n   1  010001H (worker  ) 0000H:0000H:0040H\n");
    EXPECT_EQ(kn("rt"), "  Current Run Task is [1] (_start).\n");
    EXPECT_EQ(kn("stim"), "  Now System Clock Count = 0001H:0002H:0003H\n");
    EXPECT_EQ(kn("MPL"), "    ID   Base     Size\tTotal\tFree\n"
                         "[F]   1  034000H  64\t4\t2\t (------------0101)\n");
}

TEST_F(KernelStateTest, SavedContextAndStackUse) {
    download(sampleKernel());
    // Task 2 saved R0 and R1, then its PC and flags, at 5180.
    poke(0x5180, {0x11, 0x11, 0x22, 0x22, 0x45, 0x23, 0x01, 0x00, 0x85, 0x30});
    EXPECT_EQ(kn("ctx, 2"), "R0=1111 R1=2222 R2=XXXX R3=XXXX A0=XXXXXX A1=XXXXXX SB=XXXXXX FB=XXXXXX\n"
                            "IPL=3 FLG=U----Z-C PC=012345\n");
    EXPECT_EQ(kn("@stk, 2"), "R0=1111 R1=2222 R2=XXXX R3=XXXX A0=XXXXXX A1=XXXXXX SB=XXXXXX FB=XXXXXX\n"
                             "IPL=3 FLG=U----Z-C PC=012345\n"
                             "Used user stack are 128 bytes.(Stack Pointer: 5180H)\n");
    EXPECT_EQ(kn("ct, 4"), "Task ID=4 is Dormant Status.\n");
    EXPECT_EQ(kn("ct, 1"), "Task ID=1 is Running Status.\n");
    ASSERT_EQ(core().IN1_Put_reg(16, 0x5040), 1);  // the running task's stack pointer
    EXPECT_EQ(kn("@STK, 1"), "Task ID=1 is Running Status.\nUsed user stack are 192 bytes.(Stack Pointer: 5040H)\n");
    EXPECT_EQ(kn("ctx, 6"), "");
    EXPECT_EQ(error(), 20803u);
    EXPECT_EQ(kn("ctx, x"), "");
    EXPECT_EQ(error(), 20803u);
}

TEST_F(KernelStateTest, TimeoutLinksOfTheirOwnAndFourByteMessages) {
    KernelImage image = sampleKernel();
    // With the time-out option the queue has links of its own (here 5 then
    // 3), and the flag pattern a table of its own.
    image.values["__KN_TIMEOUT"] = 1;
    image.values["FAR_MSG_MODEL"] = 1;
    image.tables["__TCB_tmrq_for"] = {1, {0, 0, 5, 0, 3}};
    image.tables["__TCB_flg"] = {2, {0, 0, 0xA5A5, 0, 0}};
    image.tables["__TmrQ"] = {1, {5}};
    image.tables["__TCB_for"] = {1, {1, 2, 0, 0, 0}};
    image.tables["__MCB_cnt"] = {2, {8, 0}};
    image.tables["__MCB_read"] = {2, {4, 0}};
    image.tables["__MCB_write"] = {2, {4, 0}};
    download(image);
    EXPECT_EQ(kn("tim"), "  TimerQ   Value\n     5     0020H\n     3     0030H\n");
    const std::string tasks = kn("tsk");
    EXPECT_NE(tasks.find("   3 (----------)    3  WAI(FLG-TMO)           0000H      0030H    A5A5H    TWF_ORW+TWF_CLR\n"),
              std::string::npos)
        << tasks;
    // A full ring of two 4-byte messages, read from offset 4 and wrapping.
    poke(0x31000, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55});
    EXPECT_EQ(kn("m"), "  ID  Msg_cnt  MAXmsg  WaitQueue(Message)\n"
                       "   1  0002H    0002H   Msg  55667788H 11223344H \n"
                       "   2  0000H    0002H   \n");
}

TEST_F(KernelStateTest, VariableSizePoolsCountTheirFreeBlocks) {
    KernelImage image = sampleKernel();
    image.values["__KN_HEAPSIZE"] = 0x400;
    image.tables["_memunits"] = {2, {1, 3, 5, 9}};
    // Class 2 has two free blocks, class 3 one, class 4 a list that loops.
    image.tables["__memt"] = {4, {0, 0, 0x32000, 0, 0x32100, 0, 0x32200, 0}};
    download(image);
    poke(0x32000, {0x10, 0x20, 0x03, 0x00});  // 32000 -> 32010
    poke(0x32010, {0, 0, 0, 0});
    poke(0x32100, {0, 0, 0, 0});
    poke(0x32200, {0x00, 0x22, 0x03, 0x00});  // 32200 -> itself
    EXPECT_EQ(kn("mpl"), "    ID   Base     Size\tTotal\tFree\n"
                         "[F]   1  034000H  64\t4\t2\t (------------0101)\n"
                         "[V] (1)  000000H  0\t--\t--\n"
                         "[V] (2)  032000H  16\t--\t2\n"
                         "[V] (3)  032100H  32\t--\t1\n");
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(error(), 20002u);
}

// A free list pointing past the top of memory ends the display with the
// core's error after the classes before it; a unit count of 0 is walked
// like any other (its size prints as it computes).
TEST_F(KernelStateTest, VariableSizePoolsPastTheTopOrOfUnitZero) {
    KernelImage image = sampleKernel();
    image.values["__KN_HEAPSIZE"] = 0x400;
    image.tables["_memunits"] = {2, {0, 3, 5, 9}};
    image.tables["__memt"] = {4, {0x32000, 0, kTopOfMemory + 1, 0, 0, 0, 0, 0}};
    download(image);
    poke(0x32000, {0, 0, 0, 0});
    EXPECT_EQ(kn("mpl"), "    ID   Base     Size\tTotal\tFree\n"
                         "[F]   1  034000H  64\t4\t2\t (------------0101)\n"
                         "[V] (1)  032000H  -8\t--\t1\n");
    EXPECT_EQ(result_, 0);
    EXPECT_NE(error(), 0u);
    EXPECT_NE(error(), 20002u);
}

struct Refusal {
    const char* arguments;
    std::uint32_t error;
};

TEST_F(KernelStateTest, RefusedForms) {
    download(sampleKernel());
    for (const Refusal& r : {Refusal{"x", 2600}, Refusal{"ctx", 2600}, Refusal{"rq, 1", 2600},
                             Refusal{"ctx, 1, 2", 2600}, Refusal{"stk", 11205}}) {
        EXPECT_EQ(kn(r.arguments), "") << r.arguments;
        EXPECT_EQ(result_, 0) << r.arguments;
        EXPECT_EQ(error(), r.error) << r.arguments;
    }
}

TEST_F(KernelStateTest, AKernelThatIsMissingOrNotStartedIsRefused) {
    KernelImage image = sampleKernel();
    image.tables.erase("__TCB_wup");
    download(image);
    EXPECT_EQ(kn(""), "");
    EXPECT_EQ(error(), 20801u);

    image = sampleKernel();
    image.tables["__DBG_MODE"] = {1, {0x00}};
    download(image);
    EXPECT_EQ(kn(""), "");
    EXPECT_EQ(error(), 20802u);

    download(sampleKernel());
    ASSERT_EQ(core().IN1_Put_PC(0x10180), 1);  // inside the initialisation
    EXPECT_EQ(kn("rq"), "");
    EXPECT_EQ(error(), 20802u);
}

TEST_F(KernelStateTest, SystemsWithoutAnObjectSaySo) {
    KernelImage image = sampleKernel();
    for (const char* count : {"__NUM_FLG", "__NUM_SEM", "__NUM_MBX", "__NUM_CYH", "__NUM_ALH"}) image.values[count] = 0;
    image.values["USE_TIMER"] = 0;
    download(image);
    EXPECT_EQ(kn("f"), " This System dose not use Event Flag.\n");
    EXPECT_EQ(kn("s"), " This System dose not use Semaphore.\n");
    EXPECT_EQ(kn("m"), " This System dose not use Mail Box.\n");
    EXPECT_EQ(kn("c"), " This System dose not use Cyclic Handler.\n");
    EXPECT_EQ(kn("a"), " This System dose not use Alarm Handler.\n");
    EXPECT_EQ(kn("tout"), "  System Clock and System Time is not used.\n");
}

// The switches are the start-up module's locals, found under either of its
// names or with no such module at all; a switch that is missing fails 20801.
TEST_F(KernelStateTest, TheSwitchesComeFromTheStartupModule) {
    struct Case {
        const char* unit;
        std::uint32_t useTimer, useSystemTime;
        const char* timeout;
        const char* clock;
    };
    const Case cases[] = {
        {"crt0kn.rvn", 0, 1, "  System Clock and System Time is not used.\n",
         "  Now System Clock Count = 0001H:0002H:0003H\n"},
        {"start.rvn", 1, 0, "  TimerQ   Value\n     3     0010H\n     5     0030H\n", "  System Time is not used.\n"},
        {"", 0, 0, "  System Clock and System Time is not used.\n", "  System Time is not used.\n"},
    };
    for (const Case& c : cases) {
        KernelImage image = sampleKernel();
        image.startupUnit = c.unit;
        image.values["USE_TIMER"] = c.useTimer;
        image.values["USE_SYSTEM_TIME"] = c.useSystemTime;
        download(image);
        EXPECT_EQ(kn("tout"), c.timeout) << c.unit;
        EXPECT_EQ(kn("stim"), c.clock) << c.unit;
        EXPECT_EQ(result_, 1) << c.unit;
        const char* current = core().LOAD_GetNowObj();
        EXPECT_EQ(current ? std::string(current) : "", c.unit);
    }
    for (const char* missing : kStartupLocals) {
        KernelImage image = sampleKernel();
        image.omit(missing);
        download(image);
        EXPECT_EQ(kn(std::string(missing) == "USE_TIMER" ? "tout" : "stim"), "") << missing;
        EXPECT_EQ(result_, 0) << missing;
        EXPECT_EQ(error(), 20801u) << missing;
    }
}

// Tables whose last byte is the top of memory are read whole.
TEST_F(KernelStateTest, TablesEndingAtTheTopOfMemoryAreReadWhole) {
    for (const char* table : {"__TCB_for", "__TmrQ", "__TCB_tmr_flg"}) {
        KernelImage image = sampleKernel();
        placeAtTop(image.tables[table]);
        download(image);
        EXPECT_EQ(kn("T"), "  TimerQ   Value\n     3     0010H\n     5     0030H\n") << table;
        EXPECT_EQ(result_, 1) << table;
    }
}

// Counts and switches are 32-bit symbols of which the low eight bits count.
TEST_F(KernelStateTest, CountsKeepTheirLowEightBits) {
    KernelImage image = sampleKernel();
    image.values["__NUM_SEM"] = 0x101;
    image.values["__NUM_PRI"] = 0xFFFFFF03;
    image.values["__NUM_TSK"] = 0x10005;
    download(image);
    EXPECT_EQ(kn("SEM"), "  ID  Count  semQ\n   1  0002H  \n");
    EXPECT_EQ(kn("rq"), "  Pri   RdyQ\n    1    1 \n    2    2 \n");
    EXPECT_EQ(kn("ctx, 6"), "");
    EXPECT_EQ(error(), 20803u);
}

// Entry labels are cut to ten characters in the task list and to eight in
// the alarm handlers.
TEST_F(KernelStateTest, EntryLabelsAreCutToTheirColumns) {
    struct Case {
        const char* label;
        const char* task;
        const char* alarm;
    };
    for (const Case& c : {Case{"workerla", "(workerla  )", "(workerla)"}, Case{"workerlab", "(workerlab )", "(workerla)"},
                          Case{"worker4567", "(worker4567)", "(worker45)"},
                          Case{"worker45678", "(worker4567)", "(worker45)"}}) {
        KernelImage image = sampleKernel();
        image.labels.erase("worker");
        image.labels[c.label] = 1;
        download(image);
        EXPECT_NE(kn("tsk").find(std::string("   2 ") + c.task + "    2  RDY"), std::string::npos) << c.label;
        EXPECT_NE(kn("ALH").find(std::string("   1  010001H ") + c.alarm + " 0000H"), std::string::npos) << c.label;
    }
}

// In the command's walks a link of 0 or past the tasks ends the queue.
TEST_F(KernelStateTest, ALinkOfNoTaskEndsTheQueue) {
    for (const std::uint32_t link : {0u, 6u, 255u}) {
        KernelImage image = sampleKernel();
        image.tables["__TCB_for"].values[2] = link;  // task 3, first of the flag and timer queues
        download(image);
        EXPECT_EQ(kn("flg"), "  ID  flg_ptn  flagQ\n   1  00FFH    3 \n   2  0001H    \n") << link;
        EXPECT_EQ(kn("T"), "  TimerQ   Value\n     3     0010H\n") << link;
        EXPECT_EQ(result_, 1) << link;
    }
}

// A ring whose write offset is never reached shows the ring and two more,
// and a pool of five blocks shows its map in five places.
TEST_F(KernelStateTest, MailboxRingsAndPoolMapsStayWithinTheirBounds) {
    KernelImage image = sampleKernel();
    image.tables["__MCB_cnt"] = {2, {4, 0}};
    image.tables["__MCB_read"] = {2, {6, 0}};
    image.tables["__MCB_write"] = {2, {3, 0}};
    image.tables["__D_PCB_MAP"] = {2, {0x001F}};
    download(image);
    poke(0x31000, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00});
    EXPECT_EQ(kn("mbx"), "  ID  Msg_cnt  MAXmsg  WaitQueue(Message)\n"
                         "   1  0002H    0004H   Msg  0004H 0001H 0002H 0003H 0004H 0001H 0002H 0003H 0004H 0001H \n"
                         "   2  0000H    0004H   \n");
    EXPECT_EQ(kn("MPL"), "    ID   Base     Size\tTotal\tFree\n"
                         "[F]   1  034000H  64\t5\t2\t (-----------00101)\n");
}

// A table past the top of memory cannot be read: the display ends with the
// core's error, not as damaged data.
TEST_F(KernelStateTest, ATablePastTheTopOfMemoryFailsWithTheCoresError) {
    for (const char* table : {"__RdyQ", "__TCB_for"}) {
        KernelImage image = sampleKernel();
        image.tables[table].at = kTopOfMemory + 1;
        download(image);
        EXPECT_EQ(kn("rq"), "") << table;
        EXPECT_EQ(result_, 0) << table;
        EXPECT_NE(error(), 0u) << table;
        EXPECT_NE(error(), 20002u) << table;
    }
}

// Corrupt tables end a display with 20002 after what was printed, never in
// a loop.
TEST_F(KernelStateTest, CorruptTablesFailWithoutHanging) {
    struct Case {
        const char* what;
        const char* arguments;
        std::string table;
        KernelImage::Table value;
        const char* printed;
    };
    const Case cases[] = {
        {"ready head past the tasks", "rq", "__RdyQ", {1, {9, 0, 0}}, "  Pri   RdyQ\n    1    "},
        {"a queue that never returns", "rq", "__TCB_for", {1, {2, 3, 4, 5, 2}}, "  Pri   RdyQ\n    1    1 2 3 4 5 "},
        {"time-out head past the tasks", "", "__TmrQ", {1, {7}}, ""},
        {"alarm count past the handlers", "alh", "__AHCB_stat", {1, {3}},
         "  Now System Clock Count = 0001H:0002H:0003H\n  Remain Handler = 3\n  ID  Entry   ( Symbol ) Time\n"},
        {"running task past the tasks", "rt", "__RUNtsk", {1, {8}}, ""},
    };
    for (const Case& c : cases) {
        KernelImage image = sampleKernel();
        image.tables[c.table] = c.value;
        download(image);
        EXPECT_EQ(kn(c.arguments), c.printed) << c.what;
        EXPECT_EQ(result_, 0) << c.what;
        EXPECT_EQ(error(), 20002u) << c.what;
    }
}

}  // namespace
}  // namespace qel::test

#include "targetgui/command/stack_use.h"

namespace qel::test {
namespace {

// Marks from a table of 64-bit masks, one per block of 64 addresses from 0.
targetgui::MarkReader marksFrom(std::map<std::uint32_t, std::uint64_t> blocks) {
    return [blocks](std::uint32_t address, std::uint64_t& marks) {
        const auto it = blocks.find(address);
        marks = it == blocks.end() ? 0 : it->second;
        return true;
    };
}

TEST(StackUse, TheLowestMarkWithinTheRangeIsTheDeepestUse) {
    struct Case {
        const char* what;
        std::uint32_t low, high;
        std::map<std::uint32_t, std::uint64_t> blocks;
        std::uint32_t used, whole;
        double percent;
    };
    const Case cases[] = {
        {"lowest mark", 0x100, 0x1FF, {{0x100, 0}, {0x140, 1ull << 32}, {0x180, ~0ull}}, 0x1FF - 0x160 + 1, 256,
         (0x1FF - 0x160 + 1) / 256.0 * 100},
        {"the lowest address marked", 0x104, 0x13B, {{0x100, 1ull << 4}}, 0x38, 0x38, 100.0},
        {"marks below the range do not count", 0x104, 0x13B, {{0x100, 0xF}}, 0, 0x38, 0},
        {"nothing marked", 0x100, 0x2FF, {}, 0, 0x200, 0},
        {"low equal to high", 0x100, 0x100, {{0x100, ~0ull}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto use = targetgui::stackUse(c.low, c.high, marksFrom(c.blocks));
        ASSERT_TRUE(use) << c.what;
        EXPECT_EQ(use->used, c.used) << c.what;
        EXPECT_EQ(use->whole, c.whole) << c.what;
        EXPECT_DOUBLE_EQ(use->percent, c.percent) << c.what;
    }
    EXPECT_FALSE(targetgui::stackUse(0, 0x3F, [](std::uint32_t, std::uint64_t&) { return false; }));
}

class KernelStackTest : public KernelStateTest {
protected:
    std::vector<std::string> simOptions() const override { return {"--tcp", "0", "--kind", "2"}; }
    KernelImage image() const {
        KernelImage k = sampleKernel();
        k.values["__SYS_STACK_SIZ"] = 0x100;
        k.values["__TASK_STACK_SIZ"] = 0x100;
        return k;
    }
};

TEST_F(KernelStackTest, RecordingFailsWithTheCoresErrorAndStacksOutsideTheWindowShowStars) {
    KernelImage k = image();
    // Stacks far above any window the core places.
    k.values["__Sys_Sp"] = 0x800000;
    k.tables["__D_TCB_SP"] = {4, {0x800100, 0x800200, 0x800300, 0x800400, 0x800500}};
    download(k);
    EXPECT_EQ(kn("stk, base"), "");
    EXPECT_EQ(error(), 16252u);
    EXPECT_EQ(kn("STK, CLEAR"), "");
    EXPECT_EQ(error(), 16252u);
    EXPECT_EQ(kn("stk, sys"), "System Stack (7FFF00H-7FFFFFH) :  ******%\n");
    EXPECT_EQ(kn("stk, tsk, 2"), "[  2] worker     (800100H-8001FFH) :  ******%\n");
    const std::string all = kn("stk, tsk");
    EXPECT_EQ(all.substr(0, 47), "[  1] _start     (800000H-8000FFH) :  ******%\n[") << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);
    for (const Refusal& r : {Refusal{"stk, tsk, 0", 20805}, Refusal{"stk, tsk, 6", 20805},
                             Refusal{"stk, sys, 1", 2600}, Refusal{"stk", 2600}, Refusal{"stk, deep", 2600}}) {
        EXPECT_EQ(kn(r.arguments), "") << r.arguments;
        EXPECT_EQ(error(), r.error) << r.arguments;
    }
}

TEST_F(KernelStackTest, AStackInsideTheWindowAsksForItsMarks) {
    download(image());
    std::uint32_t base = 0;
    ASSERT_EQ(core().IN2_Get_cv_base(&base), 1);
    if (base > 0x4F00) GTEST_SKIP() << "the window does not cover the stacks";
    EXPECT_EQ(kn("stk, sys"), "System Stack (004F00H-004FFFH) :  ");
    EXPECT_EQ(error(), 16252u);
}

TEST_F(KernelStateTest, StackMeasurementNeedsAnEmulator) {
    KernelImage k = sampleKernel();
    k.tables.erase("__Sys_time");
    download(k);
    // Refused before the symbols are looked at.
    EXPECT_EQ(kn("stk, sys"), "");
    EXPECT_EQ(error(), 11205u);
}

}  // namespace
}  // namespace qel::test

namespace qel::test {
namespace {

// Kernel service calls: the test plays the kernel's side of the hand-over.
class KernelServiceTest : public KernelStateTest {
protected:
    // The longest time between two polls of a running kernel's answer.
    static constexpr int kLongestPollMs = 1000;
    // What the host hears after a write of target memory.
    static constexpr win::LParam kMemoryWritten = 1009;
    static constexpr win::MessageId kGiveStop = 0x400;
    static constexpr win::MessageId kAfterStop = 0x401;
    // Passes that only a wait going on after its STOP makes: its pause
    // passes every few milliseconds for a second, nine times over; the read
    // under way when the STOP came would have to stay unanswered for as
    // many of its own passes (a few milliseconds apart, half a second).
    static constexpr int kPassesOfAWaitGoingOn = 100;
    void SetUp() override {
        KernelStateTest::SetUp();
        if (HasFatalFailure()) return;
        KernelImage k = sampleKernel();
        k.tables["__SYS_ISS"] = {2, {0, 0, 0, 0, 0}};
        k.values["__UNIT_TIME"] = 20;
        download(k);
        ASSERT_EQ(core().LOAD_SymToVal(0, "__SYS_ISS", &block_), 1);
        ASSERT_EQ(core().LOAD_SymToVal(0, "__DBG_MODE", &debugMode_), 1);
        // No request outstanding from an earlier test.
        targetgui::commandLanguage().targetState().kernelRequest = {};
    }
    std::vector<std::uint32_t> request() {
        std::vector<std::uint32_t> words(5);
        EXPECT_EQ(core().IN1_Get_Mem_Endian2NC(block_, 5, 2, words.data()), 1);
        return words;
    }
    std::uint8_t debugByte() { return peek(debugMode_, 1)[0]; }
    // The kernel's answer: the result words, then the pending bit cleared.
    void answer(std::vector<std::uint8_t> words) {
        poke(block_, words);
        poke(debugMode_, {0x80});
    }
    std::uint32_t block_ = 0;
    std::uint32_t debugMode_ = 0;
};

TEST_F(KernelServiceTest, EveryServiceFillsTheRequestBlock) {
    struct Case {
        const char* arguments;
        std::vector<std::uint32_t> words;
    };
    const Case cases[] = {
        {"ISTA_TSK, 2, 1a", {36, 0, 0x1A, 0, 2}}, {"ichg_pri, 3, 2", {38, 0, 2, 0, 3}},
        {"IROT_RDQ, 3", {40, 0, 3, 0, 0}},        {"IREL_WAI, 5", {42, 0, 0, 0, 5}},
        {"ISUS_TSK, 1", {46, 0, 0, 0, 1}},        {"IRSM_TSK, 2", {48, 0, 0, 0, 2}},
        {"IWUP_TSK, 3", {50, 0, 0, 0, 3}},        {"CAN_WUP, 4", {52, 0, 0, 0, 4}},
        {"ISET_FLG, 2, ff00", {54, 0, 0xFF00, 0, 2}}, {"CLR_FLG, 1, 0f", {56, 0, 0x0F, 0, 1}},
        {"ISIG_SEM, 1", {60, 0, 0, 0, 1}},        {"PREQ_SEM, 1", {62, 0, 0, 0, 1}},
        {"ISND_MSG, 2, 1234", {64, 0x1234, 0x1234, 0, 2}}, {"PRCV_MSG, 1", {66, 0, 0, 0, 1}},
        {"SET_TIM, 4000", {68, 0, 0, 0, 0x4000}}, {"GET_TIM, ffff", {70, 0, 0, 0, 0xFFFF}},
        {"ACT_CYC, 1, tcy_on", {72, 0, 1, 0, 1}}, {"ACT_CYC, 2, TCY_OFF", {72, 0, 0, 0, 2}},
        {"PGET_BLF, 1", {76, 0, 0, 0, 1}},        {"REL_BLF, 1, 34040", {78, 0x4040, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        poke(debugMode_, {0x80});
        EXPECT_EQ(kn(std::string("sys, ") + c.arguments), "") << c.arguments;
        EXPECT_EQ(result_, 1) << c.arguments << ": " << error();
        EXPECT_EQ(request(), c.words) << c.arguments;
        EXPECT_EQ(debugByte(), 0x81) << c.arguments;
    }
}

TEST_F(KernelServiceTest, AStoppedTargetsRequestIsAnsweredLater) {
    EXPECT_EQ(kn("sys, IWUP_TSK, 3"), "");
    EXPECT_EQ(result_, 1) << error();
    // Still pending: neither a new call nor the result is possible.
    EXPECT_EQ(kn("sys, IWUP_TSK, 3"), "");
    EXPECT_EQ(error(), 20812u);
    EXPECT_EQ(kn("sys, error"), "");
    EXPECT_EQ(error(), 20814u);
    answer({0, 0, 0, 0, 0, 0, 0, 0, 3, 0});
    EXPECT_EQ(kn("sys, ERROR"), "Error Code = E_OK\n");
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(kn("sys, error"), "");
    EXPECT_EQ(error(), 20813u);
}

TEST_F(KernelServiceTest, ResultLinesAndErrorCodes) {
    struct Case {
        const char* arguments;
        std::vector<std::uint8_t> answer;
        const char* printed;
    };
    const Case cases[] = {
        {"CAN_WUP, 2", {0, 0, 0, 0, 7, 0, 0, 0, 2, 0}, "Error Code = E_OK\nwupcnt = D'7\n"},
        {"PRCV_MSG, 1", {0, 0, 0x11, 0x11, 0x34, 0x12, 0, 0, 1, 0}, "Error Code = E_OK\npk_msg = H'1234\n"},
        {"PGET_BLF, 1", {0, 0, 0x40, 0x40, 0, 0, 3, 0, 1, 0}, "Error Code = E_OK\np_blf = H'00034040\n"},
        {"PRCV_MSG, 1", {0xAB, 0xFF, 0, 0, 0, 0, 0, 0, 1, 0}, "Error Code = E_TMOUT\n"},
        {"ISIG_SEM, 1", {0xB7, 0xFF, 0, 0, 0, 0, 0, 0, 1, 0}, "Error Code = E_QOVR\n"},
        {"ISIG_SEM, 1", {0xE0, 0xFF, 0, 0, 0, 0, 0, 0, 1, 0}, "Error Code = H'FFE0\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kn(std::string("sys, ") + c.arguments), "") << c.arguments << ": " << error();
        answer(c.answer);
        EXPECT_EQ(kn("sys, error"), c.printed) << c.arguments;
    }
}

TEST_F(KernelServiceTest, RangeAndFormErrors) {
    for (const Refusal& r : {Refusal{"sys, ICHG_PRI, 1, 4", 20804}, Refusal{"sys, IROT_RDQ, 0", 20804},
                             Refusal{"sys, IWUP_TSK, 6", 20805}, Refusal{"sys, ISTA_TSK, 0, 1", 20805},
                             Refusal{"sys, ISET_FLG, 3, 1", 20806}, Refusal{"sys, ISIG_SEM, 2", 20807},
                             Refusal{"sys, PRCV_MSG, 3", 20808}, Refusal{"sys, PGET_BLF, 2", 20809},
                             Refusal{"sys, ACT_CYC, 3, tcy_on", 20810}, Refusal{"sys, ISND_MSG, 1, 12345", 20811},
                             Refusal{"sys, SET_TIM, 10000", 20811}, Refusal{"sys, SET_TIM, 1, 2", 2600},
                             Refusal{"sys, ACT_CYC, 1, on", 2600}, Refusal{"sys, NOSUCH, 1", 2600},
                             Refusal{"sys", 2600}}) {
        EXPECT_EQ(kn(r.arguments), "") << r.arguments;
        EXPECT_EQ(result_, 0) << r.arguments;
        EXPECT_EQ(error(), r.error) << r.arguments;
        EXPECT_EQ(debugByte(), 0x80) << r.arguments;
    }
}

TEST_F(KernelServiceTest, ARunningTargetThatNeverAnswersTimesOut) {
    assemble(0x3000, {"SPIN: JMP.B SPIN"});
    ASSERT_EQ(core().IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(core().IN1_Go_exe(0x3000), 1) << error();
    EXPECT_EQ(kn("sys, IWUP_TSK, 1"), "");
    EXPECT_EQ(error(), 20814u);
    // The request stays outstanding for a later look.
    EXPECT_TRUE(targetgui::commandLanguage().targetState().kernelRequest.outstanding());
    ASSERT_EQ(core().IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
}

TEST_F(KernelServiceTest, ARunningKernelAnswersAtOnce) {
    // A stub of the kernel's side: wait for the pending bit, answer E_OK
    // with a wake-up count of 7, clear the bit, wait again.
    char dbg[16];
    char iss[16];
    char count[16];
    std::snprintf(dbg, sizeof dbg, "%XH", debugMode_);
    std::snprintf(iss, sizeof iss, "%XH", block_);
    std::snprintf(count, sizeof count, "%XH", block_ + 4);
    assemble(0x3000, {std::string("POLL: TST.B #1,") + dbg, "      JEQ POLL", std::string("      MOV.W #0,") + iss,
                      std::string("      MOV.W #7,") + count, std::string("      AND.B #0FEH,") + dbg,
                      "      JMP.B POLL"});
    ASSERT_EQ(core().IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(core().IN1_Go_exe(0x3000), 1) << error();
    EXPECT_EQ(kn("sys, CAN_WUP, 2"), "Error Code = E_OK\nwupcnt = D'7\n") << error();
    EXPECT_FALSE(targetgui::commandLanguage().targetState().kernelRequest.outstanding());
    ASSERT_EQ(core().IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
}

// From its request written to its answer read, the call holds the target:
// what the waits between deliver (a timer, a client's call) finds it busy,
// a second request and a read are refused and the first request's block
// keeps its own words. A STOP given in those waits, once the request is
// written, ends the wait and stops the running target as the call ends.
// The wait ends at the STOP, at its next look: a message posted with the
// STOP and posted again by each pass that delivers it runs out of passes
// once the call's turn has ended. Only the read under way when the STOP
// came (its link's waits pump too) and one pass of the wait may deliver it
// meanwhile; a wait that went on delivers it pass after pass.
TEST_F(KernelServiceTest, WhatTheWaitsDeliverFindsTheTargetBusyAndAStopEndsTheWait) {
    // Each poll a second apart, so that the wait is still in its pause when
    // the STOP comes.
    KernelImage k = sampleKernel();
    k.tables["__SYS_ISS"] = {2, {0, 0, 0, 0, 0}};
    k.values["__UNIT_TIME"] = kLongestPollMs;
    download(k);
    assemble(0x3000, {"SPIN: JMP.B SPIN"});
    ASSERT_EQ(core().IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(core().IN1_Go_exe(0x3000), 1) << error();
    int second = -1;
    std::uint32_t secondError = 0;
    int read = -1;
    std::uint32_t readError = 0;
    bool written = false;
    bool stopGiven = false;
    // Outermost turns ended so far, and when the STOP was given.
    int turnsEnded = 0;
    int turnsEndedAtStop = -1;
    // Passes of the call's pumps since the STOP.
    int passesAfterStop = 0;
    bool afterStopDelivered = false;
    const win::TargetTurnListener ends([&] { ++turnsEnded; });
    // The call tells the host of each write as it ends (a view looks at the
    // target then): the request is written once the kernel's pending bit
    // reads set. Only then is the STOP posted, so that no pump of the
    // request's own writes delivers it: a STOP there ends the write instead.
    std::optional<win::WindowRegistration> window;
    window.emplace(win::windowRegistry().registerWindow([&](const win::WindowMessage& m) -> win::LResult {
        if (m.id == win::kTargetEventMessage) {
            if (!written && m.lParam == kMemoryWritten && (peek(debugMode_, 1)[0] & 1u)) {
                written = true;
                win::postMessage(window->handle(), kGiveStop, 0, 0);
            }
            return 0;
        }
        if (m.id == kAfterStop) {
            afterStopDelivered = true;
            // A pass delivers only what was posted before it began: each
            // passes it on to the next one.
            if (turnsEnded == turnsEndedAtStop && ++passesAfterStop < kPassesOfAWaitGoingOn) {
                win::postMessage(window->handle(), kAfterStop, 0, 0);
            }
            return 0;
        }
        if (m.id != kGiveStop) return 0;
        second = run("kn sys, IWUP_TSK, 2");
        secondError = error();
        std::array<std::uint32_t, 1> word{};
        read = core().IN1_Get_Mem_Endian2NC(block_, 1, 2, word.data());
        readError = error();
        stopGiven = win::requestStop() == win::StopOutcome::Bound;
        turnsEndedAtStop = turnsEnded;
        win::postMessage(window->handle(), kAfterStop, 0, 0);
        return 0;
    }));
    const auto setEventWindow = reinterpret_cast<WindowHandle (*)(WindowHandle)>(::dlsym(coreLibrary(), "EVT_SetHWND"));
    ASSERT_TRUE(setEventWindow);
    const WindowHandle before = setEventWindow(window->handle());
    EXPECT_EQ(kn("sys, IWUP_TSK, 1"), "");
    setEventWindow(before);
    win::messagePump().pumpPending();
    ASSERT_TRUE(written) << "the kernel's pending bit never read set after a write";
    EXPECT_TRUE(stopGiven) << "the STOP was not delivered while the call held the target";
    EXPECT_EQ(second, 0) << secondError;
    EXPECT_EQ(read, 0);
    EXPECT_EQ(readError, 16213u);
    EXPECT_EQ(request(), (std::vector<std::uint32_t>{50, 0, 0, 0, 1}));
    EXPECT_EQ(error(), 20814u);
    ASSERT_TRUE(afterStopDelivered) << "the message posted with the STOP was never delivered";
    EXPECT_LT(passesAfterStop, kPassesOfAWaitGoingOn)
        << "the wait went on after the STOP: its pumps passed on what came after it " << passesAfterStop << " times";
    // Stopped by the STOP, sent as the call ended.
    EXPECT_EQ(core().IN2_check_running(), 1) << error();
}

TEST_F(KernelServiceTest, AKernelNotStartedIsRefusedOnAStoppedTarget) {
    poke(debugMode_, {0x00});
    EXPECT_EQ(kn("sys, IWUP_TSK, 1"), "");
    EXPECT_EQ(error(), 20802u);
}

}  // namespace
}  // namespace qel::test
