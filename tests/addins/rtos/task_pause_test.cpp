// The task-pause engine, pause states and list rows against qelvarsim: a
// kernel image loaded with its download, the target stopped or running the
// loop program while the test plays the kernel between the engine's polls.
#include "rtos_fixture.h"
#include "tests/support/kernel_image/kernel_responder.h"
#include "tests/support/kernel_image/task_pause_image.h"

#include "addins/rtos/library/target_values.h"
#include "addins/rtos/taskpause/task_pause_kernel.h"
#include "addins/rtos/taskpause/task_pause_list.h"
#include "addins/rtos/taskpause/task_pause_state.h"
#include "core/api/asm.h"
#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/load.h"
#include "platform/system/tick_count.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"
#include "platform/window/window_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace qel::rtos::test {
namespace {

using qel::test::kPauseStackTop;
using qel::test::kTask2SavedPc;
using qel::test::pauseKernel;

using qel::test::kCodeBase;

constexpr std::uint32_t kStackTop = kPauseStackTop;

// A missing symbol fails the test but does not end it; the caller then goes on with address 0.
std::uint32_t address(const char* name) {
    std::uint32_t value = 0;
    EXPECT_EQ(LOAD_SymToVal(0, name, &value), 1) << name;
    return value;
}

// The kernel and state objects live as long as one test, while open() may run several times in it,
// once for each case of a table. A case that depends on a clean pause state therefore has to call
// ClearAll itself. The state object works through a pointer to kernel_, which is declared before
// it and so outlives it.
class TaskPauseTest : public RtosTargetTest {
protected:
    // The pointer is non-null but refers to a plain int, so it can serve as an identity and must
    // not be dereferenced. Tests that need a working document belong with the window tests.
    CVqbDoc* document() { return reinterpret_cast<CVqbDoc*>(&documentStandIn_); }

    // Loads the image, writes the saved contexts and checks support.
    bool open(const KernelImage& image) {
        // The image has to be loaded before anything is poked, because the download writes the
        // target memory and brings the symbols that later lookups use.
        if (!loadKernel(image)) return false;
        // Task 2's saved PC 4 bytes above its stack pointer, task 3's 8.
        poke(kStackTop + 4, {0x56, 0x34, 0x12, 0xEE});
        // Bytes are stored low first, so this context holds 0x00014321. Task 2's above holds
        // 0xEE123456, whose top byte is not part of the program counter: it is reported as
        // 0x123456.
        poke(kStackTop + 0x18, {0x21, 0x43, 0x01, 0x00});
        kernel_.SetDocument(document());
        // The result is left unchecked on purpose of the callers: cases with an unsupported image
        // still need open() to succeed so that they can ask for the version, which is then 0.
        kernel_.CheckSupport();
        kernel_.ReadTaskTables();
        state_.Init(document(), &kernel_);
        return true;
    }

    // Runs the loop program (it touches nothing of the kernel's data).
    void run() {
        // The assertions here end this helper, not the test that called it; the caller continues
        // with the failure recorded.
        writeLoopProgram();
        ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    }
    void stop() {
        ASSERT_EQ(IN1_Stop_exe(), 1);
        ASSERT_TRUE(waitStopped());
    }
    // Assembles the kernel responder at 0x1000, points the address-match
    // vector at its handler and runs it.
    qel::test::Responder runResponder(const qel::test::ResponderOptions& options = {}) {
        const qel::test::ResponderAddresses kernel{address("__DBG_MODE"), address("__SYS_ISS"),
                                                   address("__TCB_stat"), address("__BRKtsk"), address("__susPC")};
        std::string failed;
        // The responder is assembled line by line into the target, with the assembler moving the
        // address on after each line. If a line is refused, its text comes back in failed and the
        // test gets an empty responder along with a recorded failure.
        const auto responder = qel::test::assembleResponder(
            0x1000, kernel, options,
            [](std::uint32_t& at, const std::string& line) { return ASM_MakeAsm(&at, line.c_str()) == 1; }, failed);
        if (!responder) {
            ADD_FAILURE() << "cannot assemble " << failed << ": " << ERR_GetErrID();
            return {};
        }
        const std::uint32_t h = responder->handler;
        // The handler's 24-bit address goes in low byte first with a zero fourth byte, and before
        // the program starts, so that the first match already finds its handler.
        poke(0xFFFFDC, {std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16), 0});
        EXPECT_EQ(IN1_Put_reg(17, 0x8000), 1);
        EXPECT_EQ(IN1_Put_reg(18, 0), 1);
        EXPECT_EQ(IN1_Go_exe(responder->loop), 1);
        // A time unit ends early once the mailbox is idle again.
        const std::uint32_t mode = address("__DBG_MODE");
        // The lambda sleeps at least 1 ms, then goes on until bit 0 of the mode byte is clear or
        // ms have passed. A long time unit thus costs time only when the answer is late. A test
        // that wants another wait has to install it after runResponder, since this one replaces
        // what was set before.
        kernel_.setWait([this, mode](std::uint32_t ms) {
            const std::uint32_t start = system::tickCount();
            do {
                system::sleepMs(1);
            } while ((peek(mode, 1).at(0) & 1) != 0 && system::tickCount() - start < ms);
        });
        return *responder;
    }

    std::uint8_t byteAt(const char* name) { return peek(address(name), 1).at(0); }

    // The kernel's answer between two polls: error code in word 0, bit 0 of
    // the debug mode byte cleared, the task's pause bit as the call asks.
    void answer(std::uint16_t error) {
        // The request block carries the function number in bytes 0 and 1, low byte first, and the
        // task number in byte 8. Task numbers start at 1 and the status bytes at index 0, hence
        // the id - 1 below.
        const auto block = peek(address("__SYS_ISS"), 10);
        const std::uint32_t function = block[0] | block[1] << 8;
        const int id = block[8];
        auto status = peek(address("__TCB_stat") + id - 1, 1).at(0);
        // Bit 0x40 is the pause bit: a pause turns 0x02 into 0x42 and a go turns it back. A
        // refused call leaves the status as it was.
        if (error == 0) status = function == kPauseTaskCall ? (status | 0x40) : (status & ~0x40);
        poke(address("__TCB_stat") + id - 1, {status});
        poke(address("__SYS_ISS"), {static_cast<std::uint8_t>(error), static_cast<std::uint8_t>(error >> 8)});
        // Clearing bit 0 comes last because it is what tells the waiting engine that the answer is
        // there; the error word and the status have to be in place by then. 0x81 becomes 0x80, so
        // bit 7 survives.
        poke(address("__DBG_MODE"), {static_cast<std::uint8_t>(byteAt("__DBG_MODE") & ~1)});
    }

    int documentStandIn_ = 0;
    TaskPauseKernel kernel_;
    TaskPauseState state_;
};

TEST_P(TaskPauseTest, SupportNeedsEverySymbolAndBothSwitches) {
    struct Case {
        const char* what;
        std::function<void(KernelImage&)> change;
        std::uint32_t version;
        std::uint32_t tasks;
    };
    // The task count is taken as one byte: 300 is 256 + 44 and counts as 44. A count of 0 is still
    // a supported kernel, while version 0 is what an unsupported one reports, so those cases do
    // not look at the count.
    const Case cases[] = {
        {"complete", [](KernelImage&) {}, 0x1200, 3},
        {"__KN_TASK_PAUSE 2", [](KernelImage& k) { k.values["__KN_TASK_PAUSE"] = 2; }, 0, 0},
        {"USE_TIMER 0", [](KernelImage& k) { k.values["USE_TIMER"] = 0; }, 0, 0},
        {"__NUM_TSK 300 counts 44", [](KernelImage& k) { k.values["__NUM_TSK"] = 300; }, 0x1200, 44},
        {"no tasks", [](KernelImage& k) { k.values["__NUM_TSK"] = 0; }, 0x1200, 0},
        {"kn_version 0", [](KernelImage& k) { k.values["kn_version"] = 0; }, 0, 3},
    };
    for (const Case& c : cases) {
        // A fresh image for each case keeps one change from leaking into the next.
        KernelImage image = pauseKernel();
        c.change(image);
        ASSERT_TRUE(open(image)) << c.what;
        EXPECT_EQ(kernel_.GetKernelVersion(), c.version) << c.what;
        if (c.version) {
            EXPECT_EQ(kernel_.GetTaskCount(), c.tasks) << c.what;
            EXPECT_EQ(kernel_.IsReady(), 1) << c.what;
        }
    }
    // Leaving out one symbol at a time shows that each of them is required by itself.
    for (const char* name : {"__KN_TASK_PAUSE", "USE_TIMER", "__NUM_TSK", "__D_TCB_ENT", "__TCB_stat", "FAR_MSG_MODEL",
                             "__UNIT_TIME", "__DBG_MODE", "__SYS_ISS", "__BRKtsk", "__SYS_INITIAL", "__END_INIT",
                             "__TCB_sp", "__D_TCB_CTX", "__RUNtsk", "__susPC", "kn_version"}) {
        KernelImage image = pauseKernel();
        image.omit(name);
        ASSERT_TRUE(open(image)) << name;
        EXPECT_EQ(kernel_.GetKernelVersion(), 0u) << "without " << name;
    }
}

TEST_P(TaskPauseTest, TablesAndSavedProgramCountersOfAStoppedKernel) {
    ASSERT_TRUE(open(pauseKernel()));
    std::uint32_t entry = 0;
    EXPECT_EQ(kernel_.GetTaskEntry(2, entry), 1);
    EXPECT_EQ(entry, kCodeBase + 1);
    struct Case {
        int id;
        int fromContext;
        int result;
        std::uint32_t pc;
    };
    // The image's status bytes are 0x01, 0x42 and 0x03, so task 2 alone has the pause bit and a
    // saved program counter to read. Tasks 0 and 4 lie outside 1 to 3. With the last argument 0
    // the address is not taken from the saved context, and task 1 gets one although it is not
    // paused.
    for (const Case& c : {Case{2, 1, 1, 0x123456}, Case{1, 1, 0, 0}, Case{3, 1, 0, 0}, Case{0, 1, 0, 0},
                          Case{4, 1, 0, 0}, Case{1, 0, 1, 0x012345}}) {
        std::uint32_t pc = 0;
        EXPECT_EQ(kernel_.GetPausedPC(c.id, pc, c.fromContext), c.result) << c.id << " " << c.fromContext;
        if (c.result) { EXPECT_EQ(pc, c.pc) << c.id; }
    }
    int state = 0;
    EXPECT_EQ(kernel_.GetTaskState(3, state), 0);  // code 3 is no state of the kernel
    // The task the running-task byte names has its registers live.
    poke(address("__RUNtsk"), {2});
    std::uint32_t pc = 0;
    // Task 2 still has its pause bit here, but its saved context is stale while it counts as the
    // running task, so the read is refused.
    EXPECT_EQ(kernel_.GetPausedPC(2, pc, 1), 0);

    // No tasks: no descriptors, and still ready.
    KernelImage none = pauseKernel();
    none.values["__NUM_TSK"] = 0;
    TaskPauseKernel empty;
    ASSERT_TRUE(loadKernel(none));
    empty.SetDocument(document());
    ASSERT_EQ(empty.CheckSupport(), 1);
    EXPECT_EQ(empty.ReadTaskTables(), 1);
    EXPECT_EQ(empty.IsReady(), 1);
}

TEST_P(TaskPauseTest, SyncReadsPauseBitsOnlyOutsideTheKernelsInitialisation) {
    struct Case {
        std::uint32_t pc;
        std::uint8_t debugMode;
        bool scanned;
    };
    // The range from 0x10100 up to but not including 0x10200 is the initialisation: both its first
    // and last address are skipped, and scanning starts again at 0x10200. 0x7F has bit 7 clear,
    // which blocks the scan even when the program counter is outside the range.
    for (const Case& c : {Case{0x10000, 0x80, true}, Case{0x10100, 0x80, false}, Case{0x101FF, 0x80, false},
                          Case{0x10200, 0x80, true}, Case{0x10000, 0x7F, false}}) {
        ASSERT_TRUE(open(pauseKernel()));
        poke(address("__DBG_MODE"), {c.debugMode});
        ASSERT_EQ(IN1_Put_PC(c.pc), 1);
        // A pause found in the case before would otherwise pass for a scan in this one.
        state_.ClearAll();
        // Skipping the scan is not an error; Sync returns 1 either way.
        EXPECT_EQ(state_.Sync(), 1);
        EXPECT_EQ(state_.IsPaused(2), c.scanned ? 1 : 0) << std::hex << c.pc;
        if (c.scanned) { EXPECT_EQ(state_.GetPC(2), 0x123456u); }
        EXPECT_EQ(state_.IsPaused(1), 0);
    }
}

TEST_P(TaskPauseTest, TheMailboxWhileTheKernelRuns) {
    ASSERT_TRUE(open(pauseKernel()));
    std::uint32_t error = 0;
    // A stopped target serves no mailbox: nothing is posted.
    EXPECT_EQ(kernel_.IssueServiceCall(kPauseTaskCall, 2, error), 0);
    EXPECT_EQ(byteAt("__DBG_MODE"), 0x80);

    run();
    // 0x6D is not a call the engine posts, so it is refused on a running target too, and the mode
    // byte keeps its 0x80.
    EXPECT_EQ(kernel_.IssueServiceCall(0x6D, 2, error), 0);
    EXPECT_EQ(byteAt("__DBG_MODE"), 0x80);

    // A kernel that never answers: ten tries.
    int waits = 0;
    // The replaced wait does not sleep, so the ten tries finish at once and can be counted.
    kernel_.setWait([&](std::uint32_t ms) {
        EXPECT_EQ(ms, 1u);
        ++waits;
    });
    EXPECT_EQ(kernel_.IssueServiceCall(kPauseTaskCall, 2, error), 0);
    EXPECT_EQ(ERR_GetErrID(), kErrRequestUnanswered);
    EXPECT_EQ(waits, 10);
    // The posted block is the call 0x6C, low byte first, six bytes of 0xFF and the task number 2.
    // It stays in place after the timeout, and so does the request bit.
    EXPECT_EQ(peek(address("__SYS_ISS"), 10),
              (std::vector<std::uint8_t>{0x6C, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0}));
    EXPECT_EQ(kernel_.IsRequestPending(), 1);

    // Still pending: nothing is posted.
    poke(address("__SYS_ISS"), {0, 0});
    EXPECT_EQ(kernel_.IssueServiceCall(kRunTaskCall, 2, error), 0);
    EXPECT_EQ(ERR_GetErrID(), kErrRequestPending);
    EXPECT_EQ(peek(address("__SYS_ISS"), 2), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(state_.Pause(2), 0);
    // Cancelling clears the request bit, 0x81 to 0x80, and without it the next call would be
    // refused as pending as well.
    EXPECT_EQ(kernel_.CancelRequest(), 1);
    EXPECT_EQ(byteAt("__DBG_MODE"), 0x80);

    // Answered after two polls.
    waits = 0;
    kernel_.setWait([&](std::uint32_t) {
        if (++waits == 2) answer(7);
    });
    // The result says that the kernel answered, not that it agreed: the call returns 1 and the
    // kernel's refusal, 7, arrives in error.
    EXPECT_EQ(kernel_.IssueServiceCall(kRunTaskCall, 3, error), 1);
    EXPECT_EQ(error, 7u);
    EXPECT_EQ(waits, 2);
    stop();
}

TEST_P(TaskPauseTest, PauseAndGoFollowTheKernelsAnswer) {
    ASSERT_TRUE(open(pauseKernel()));
    poke(address("__TCB_stat") + 1, {0x02});  // task 2 ready, not paused
    run();
    struct Case {
        const char* what;
        bool pause;
        std::uint16_t error;
        int result;
        int flag;
    };
    // The wait below reads this by reference, so each case sets its answer just before it makes
    // the call.
    std::uint16_t reply = 0;
    kernel_.setWait([&](std::uint32_t) { answer(reply); });
    // The cases form a chain in which each starts from the pause state the last one left. A
    // refused pause leaves the flag at 0, a refused go leaves it at 1, so the flag follows the
    // kernel's answer and not the request.
    for (const Case& c : {Case{"pause refused", true, 5, 0, 0}, Case{"pause", true, 0, 1, 1},
                          Case{"go refused", false, 5, 0, 1}, Case{"go", false, 0, 1, 0}}) {
        reply = c.error;
        // The break task is written before the request, as the window's Pause command does it;
        // Pause and Go do not change it.
        ASSERT_EQ(kernel_.WriteBreakTask(2), 1);
        EXPECT_EQ(c.pause ? state_.Pause(2) : state_.Go(2), c.result) << c.what;
        EXPECT_EQ(state_.IsPaused(2), c.flag) << c.what;
        if (c.flag) { EXPECT_EQ(state_.GetPC(2), 0x123456u) << c.what; }
    }
    EXPECT_EQ(byteAt("__BRKtsk"), 2);
    stop();
}

// The timers the waits let run see the kernel's conversation as target work
// under way and read nothing of the target in its middle.
TEST_P(TaskPauseTest, TheWaitsBetweenARequestAndItsAnswerAreTargetWork) {
    ASSERT_TRUE(open(pauseKernel()));
    poke(address("__TCB_stat") + 1, {0x02});
    run();
    std::vector<bool> inWork;
    // The wait notes whether the target turn is held and then answers at once, so Pause and Go add
    // at least one entry each.
    kernel_.setWait([&](std::uint32_t) {
        inWork.push_back(qel::win::targetTurnHeld());
        answer(0);
    });
    ASSERT_EQ(kernel_.WriteBreakTask(2), 1);
    EXPECT_EQ(state_.Pause(2), 1);
    EXPECT_EQ(state_.Go(2), 1);
    const std::size_t calls = inWork.size();
    EXPECT_GE(calls, 2u);
    // Come does not end with a mailbox answer but when the task is seen paused, so this wait plays
    // that part: it writes the stop address first and the pause bit 0x42 after it.
    kernel_.setWait([&](std::uint32_t) {
        inWork.push_back(qel::win::targetTurnHeld());
        poke(address("__susPC"), {0x01, 0x00, 0x01, 0x99});
        poke(address("__TCB_stat") + 1, {0x42});
    });
    EXPECT_EQ(state_.Come(2, 0x010001), 1);
    EXPECT_GT(inWork.size(), calls);
    for (std::size_t i = 0; i < inWork.size(); ++i) EXPECT_TRUE(inWork[i]) << i;
    // The turn has to be given back once the conversations are over, or other target work would
    // stay locked out.
    EXPECT_FALSE(qel::win::targetTurnHeld());
    stop();
}

// What a pump in the kernel's waits delivers (a timer, a click, a client's
// call) is one event deeper than the conversation: its read of the target
// and a pause request of its own are refused with the running-target
// answer, and the conversation gets its own answer.
TEST_P(TaskPauseTest, WorkADeliveredHandlerBeginsInTheKernelsWaitIsRefused) {
    ASSERT_TRUE(open(pauseKernel()));
    poke(address("__TCB_stat") + 1, {0x02});
    run();
    // Starting at -1 tells a handler that did not run from one whose read was refused with 0.
    int read = -1;
    std::uint32_t readError = 0;
    int paused = -1;
    std::uint32_t pauseError = 0;
    bool handled = false;
    auto window = qel::win::windowRegistry().registerWindow([&](const qel::win::WindowMessage&) -> qel::win::LResult {
        std::array<std::uint8_t, 4> bytes{};
        read = IN1_Get_MemNC(0x1000, 4, bytes.data());
        // The error is fetched right after the read because the Pause that follows sets it anew.
        readError = ERR_GetErrID();
        paused = state_.Pause(3);
        pauseError = ERR_GetErrID();
        handled = true;
        return 0;
    });
    kernel_.setWait([&](std::uint32_t) {
        // The message is posted once, in the first wait, and pumped before the answer is given, so
        // the handler runs while the request is still open. Later waits just answer.
        if (!handled) {
            qel::win::postMessage(window.handle(), 0x400, 0, 0);
            qel::win::messagePump().pumpPending();
        }
        answer(0);
    });
    ASSERT_EQ(kernel_.WriteBreakTask(2), 1);
    EXPECT_EQ(state_.Pause(2), 1);
    ASSERT_TRUE(handled);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(readError, 16213u);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(pauseError, 16213u);
    EXPECT_EQ(state_.IsPaused(3), 0);
    stop();
}

TEST_P(TaskPauseTest, ComeArmsTheMatchAndTakesTheStopAddress) {
    ASSERT_TRUE(open(pauseKernel()));
    poke(address("__TCB_stat") + 1, {0x02});
    run();
    // The kernel pauses the task at the come address.
    kernel_.setWait([&](std::uint32_t) {
        // The match has to be armed by the time the engine waits, for the kernel can pause the
        // task no earlier than that.
        EXPECT_EQ(peek(TaskPauseState::kComeEnable, 1).at(0), 1);
        // The fourth byte, 0x99, is dropped: the stop address is read as 0x010001.
        poke(address("__susPC"), {0x01, 0x00, 0x01, 0x99});
        poke(address("__TCB_stat") + 1, {0x42});
    });
    EXPECT_EQ(state_.Come(2, 0x010001), 1);
    EXPECT_EQ(state_.IsPaused(2), 1);
    EXPECT_EQ(state_.GetPC(2), 0x010001u);
    EXPECT_EQ(peek(TaskPauseState::kComeAddress, 3), (std::vector<std::uint8_t>{0x01, 0x00, 0x01}));
    EXPECT_EQ(peek(TaskPauseState::kComeEnable, 1).at(0), 0);

    // Stopped by the user's stop button: still armed until Refresh.
    struct Stop final : ComeStopCheck {
        int Check_Stop() override { return 1; }
    };
    poke(address("__TCB_stat") + 1, {0x02});
    // With a wait that does nothing no kernel pauses the task, so the stop check is what ends the
    // Come.
    kernel_.setWait([](std::uint32_t) {});
    state_.Init(document(), &kernel_, [] { return std::make_unique<Stop>(); });
    state_.ClearAll();
    EXPECT_EQ(state_.Come(2, 0x010000), 0);
    EXPECT_EQ(peek(TaskPauseState::kComeEnable, 1).at(0), 1);
    state_.Refresh(2);
    EXPECT_EQ(peek(TaskPauseState::kComeEnable, 1).at(0), 0);
    EXPECT_EQ(state_.IsPaused(2), 0);

    // Stopped by a target stop: no kernel can pause the task any more.
    state_.Init(document(), &kernel_);
    kernel_.setWait([&](std::uint32_t) {
        // A wait that finds the target already stopped must not stop it again, since stop()
        // expects a running one. The test ends with the target stopped and needs no stop() of its
        // own.
        if (IN2_check_running() == 0) stop();
    });
    EXPECT_EQ(state_.Come(2, 0x010000), 0);
}

TEST_P(TaskPauseTest, ReadsWhileRunningInsideAndOutsideTheRamMonitor) {
    ASSERT_TRUE(open(pauseKernel()));
    std::uint32_t area = 0, size = 0;
    ASSERT_EQ(IN1_Get_rram_area(&area), 1);
    ASSERT_EQ(IN1_Get_rram_size(&size), 1);
    ASSERT_EQ(IN1_Set_rram_area(address("__TCB_stat")), 1);
    // The area is read back after it was set, so the engine works with the address the core really
    // uses.
    ASSERT_EQ(IN1_Get_rram_area(&area), 1);
    kernel_.SetRamMonitorArea(area, size);
    run();
    struct Case {
        std::uint32_t at;
        std::uint32_t length;
    };
    const std::uint32_t stat = address("__TCB_stat");
    // The three reads lie wholly inside the monitored area, across its end with two bytes on each
    // side, and outside it. All have to succeed while the program runs.
    for (const Case& c : {Case{stat, 3}, Case{area + size - 2, 4}, Case{kStackTop + 4, 4}}) {
        std::vector<std::uint8_t> bytes(c.length);
        EXPECT_EQ(kernel_.ReadBytes(c.at, c.length, bytes.data()), 1) << std::hex << c.at;
        if (c.at == stat) { EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x01, 0x42, 0x03})); }
    }
    std::uint32_t pc = 0;
    EXPECT_EQ(kernel_.ReadValues(kStackTop + 4, 1, 4, &pc), 1);
    // ReadValues gives the raw four bytes; the top byte 0xEE is cut off later, when the value is
    // used as a program counter.
    EXPECT_EQ(pc, 0xEE123456u);
    std::uint32_t status[3] = {};
    EXPECT_EQ(kernel_.ReadValues(stat, 3, 1, status), 1);
    EXPECT_EQ(status[1], 0x42u);
    stop();
}

TEST_P(TaskPauseTest, BytesToValuesKnowsItsSizes) {
    const std::uint8_t bytes[] = {0x01, 0x00, 0x02, 0x00, 0x03};
    std::uint32_t values[2] = {};
    EXPECT_EQ(TaskPauseKernel::BytesToValues(bytes, 1, 0, values), 0);
    // Element sizes of 0 and 5 bytes are refused. Two elements of two bytes read 01 00 and 02 00
    // as 1 and 2 and leave the fifth byte alone.
    EXPECT_EQ(TaskPauseKernel::BytesToValues(bytes, 1, 5, values), 0);
    EXPECT_EQ(TaskPauseKernel::BytesToValues(bytes, 2, 2, values), 1);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[1], 2u);
}

TEST_P(TaskPauseTest, ListRowsAndTheSelectedTaskBar) {
    ASSERT_TRUE(open(pauseKernel()));
    ASSERT_EQ(state_.Sync(), 1);
    TaskPauseList list;
    list.Init(document(), &kernel_, &state_);
    EXPECT_EQ(list.pauseFormat(), "[Pause] PC=%06XH");
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.lastRow(), 2);
    struct Row {
        std::string id, name, pause;
    };
    // Task numbers are padded to three places, and task 3, for which no name is found, shows
    // dashes. A task that is not paused has an empty pause text.
    const Row rows[] = {{"  1", "(_start)", ""}, {"  2", "(worker)", "[Pause] PC=123456H"}, {"  3", "(--------)", ""}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(list.IdText(r), rows[r].id);
        EXPECT_EQ(list.NameText(r), rows[r].name);
        EXPECT_EQ(list.PauseText(r), rows[r].pause);
    }
    EXPECT_EQ(list.Caption(2), "[2] (worker)");
    EXPECT_EQ(list.Caption(-1), "nothing...");
}

// A kernel whose time unit leaves the responder in the target time to
// answer on a busy machine; it answers at once when it can.
qel::test::KernelImage respondingKernel() {
    qel::test::KernelImage image = pauseKernel();
    // An unanswered call is given up after ten waits, so the length of one unit decides how long
    // the responder has in all.
    image.values["__UNIT_TIME"] = 200;
    return image;
}

// The responder in the target serves the mailbox while the program runs.
TEST_P(TaskPauseTest, ARunningKernelAnswersPauseAndGo) {
    struct Case {
        const char* what;
        std::uint16_t error;
        bool pause;
        int result;
        int flag;
        std::uint8_t status;
    };
    for (const Case& c : {Case{"pause", 0, true, 1, 1, 0x42}, Case{"go", 0, false, 1, 0, 0x02},
                          Case{"pause refused", 9, true, 0, 0, 0x02}, Case{"go refused", 9, false, 0, 1, 0x42}}) {
        ASSERT_TRUE(open(respondingKernel()));
        poke(address("__DBG_MODE"), {0x00});  // the kernel sets bit 7 itself
        // Each case starts from the opposite state: 0x02 for a pause, 0x42 for a go. A refusal
        // must leave exactly this byte behind.
        poke(address("__TCB_stat") + 1, {c.pause ? std::uint8_t(0x02) : std::uint8_t(0x42)});
        state_.Sync();
        runResponder({true, c.error});
        ASSERT_EQ(kernel_.WriteBreakTask(2), 1);
        EXPECT_EQ(c.pause ? state_.Pause(2) : state_.Go(2), c.result) << c.what;
        EXPECT_EQ(state_.IsPaused(2), c.flag) << c.what;
        if (c.result && c.pause) { EXPECT_EQ(state_.GetPC(2), kTask2SavedPc) << c.what; }
        EXPECT_EQ(peek(address("__TCB_stat") + 1, 1).at(0), c.status) << c.what;
        // Bit 7 is set by the responder and bit 0 is clear again, so the request was served and
        // not just abandoned.
        EXPECT_EQ(peek(address("__DBG_MODE"), 1).at(0), 0x80) << c.what;
        stop();
    }
}

TEST_P(TaskPauseTest, AKernelThatNeverAnswersTimesOutAfterTenUnits) {
    ASSERT_TRUE(open(pauseKernel()));
    poke(address("__DBG_MODE"), {0x00});
    runResponder({false, 0});
    int waits = 0;
    // This replaces the wait that runResponder installed and sleeps for real, so that the target
    // gets time to run in each of the ten units.
    kernel_.setWait([&](std::uint32_t ms) {
        ++waits;
        system::sleepMs(ms);
    });
    std::uint32_t error = 0;
    EXPECT_EQ(kernel_.IssueServiceCall(kPauseTaskCall, 2, error), 0);
    EXPECT_EQ(ERR_GetErrID(), kErrRequestUnanswered);
    EXPECT_EQ(waits, 10);
    EXPECT_EQ(peek(address("__DBG_MODE"), 1).at(0), 0x81);  // bit 7 kept, still pending
    EXPECT_EQ(state_.Pause(2), 0);                          // pending: not posted again
    stop();
}

TEST_P(TaskPauseTest, ComeRunsTheTaskToALabelOfTheKernel) {
    struct Case {
        const char* what;
        bool pausedBefore;
        const char* label;
    };
    for (const Case& c : {Case{"running task", false, "come2"}, Case{"paused task, let go first", true, "come1"}}) {
        ASSERT_TRUE(open(respondingKernel()));
        poke(address("__TCB_stat") + 1, {c.pausedBefore ? std::uint8_t(0x42) : std::uint8_t(0x02)});
        // The flag is cleared and read back from the status byte, so the paused case starts with
        // what the target says and not with what the case before it left.
        state_.ClearAll();
        state_.Sync();
        ASSERT_EQ(state_.IsPaused(2), c.pausedBefore ? 1 : 0);
        const auto responder = runResponder();
        const std::uint32_t target = responder.labels.at(c.label);
        ASSERT_EQ(kernel_.WriteBreakTask(2), 1);
        EXPECT_EQ(state_.Come(2, target), 1) << c.what;
        EXPECT_EQ(state_.IsPaused(2), 1) << c.what;
        // The stop address must be the label itself, which shows that the task ran on from its
        // saved context and stopped at the match.
        EXPECT_EQ(state_.GetPC(2), target) << c.what;
        EXPECT_EQ(peek(TaskPauseState::kComeEnable, 1).at(0), 0) << c.what;
        EXPECT_EQ(peek(address("__TCB_stat") + 1, 1).at(0), 0x42) << c.what;
        stop();
    }
}

// The suite runs over the TCP link alone; without an instantiation the parameterised tests above
// would not run at all.
INSTANTIATE_TEST_SUITE_P(Links, TaskPauseTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
