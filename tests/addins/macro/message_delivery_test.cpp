/*
 * Builds a small window program in machine code and checks how messages reach its handlers. A test
 * writes the arriving block to the pre area and calls DeliverMessage; a waiting program runs the
 * handler found in the _Handle table, while a busy one gets the message queued or dropped. Queued
 * messages run when the current handler returns, before the outer DeliverMessage comes back. The
 * queue tests do not run the program but set the machine's state fields by hand.
 */
#include "addins/macro/engine/macro_message_queue.h"
#include "support/engine_fixture.h"
#include "support/service_numbers.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

using qel::macro::MacroMessageBlock;

// A window program: handlers for the draw, mouse-move and timer messages
// count their runs and keep word 0 of the block they ran with; the draw
// handler calls a routine that looks at the stop button (where window
// messages arrive).
struct WindowProgram {
    Assembler code;
    Bytes module;

    WindowProgram() {
        code.windowPrologue();
        handler("draw", true);
        handler("move", false);
        handler("timer", false);
        code.mark("poll");
        code.immediate(ENTER, 4, 0);
        code.plain(RET);
        code.mark("count");
        code.word(0);
        code.mark("last");
        code.word(0);
        code.mark("_Handle");
        // One word per message code, 0 to 18; a slot left at zero means the code has no handler.
        for (std::uint32_t i = 0; i < 19; ++i) code.word(0);
        code.mark("block");
        code.space(32);
        code.mark("pre");
        code.space(32);
        const std::uint32_t table = code.address("_Handle");
        // Handler addresses are known once the labels are placed, so the table is filled in this
        // copy of the image and not in code. Slot address minus origin gives the offset in the
        // image; the address goes in low byte first.
        Bytes image = code.bytes();
        const auto setHandler = [&](std::uint32_t msg, const char* label) {
            const std::uint32_t at = table + 4 * msg - code.origin();
            const std::uint32_t h = code.address(label);
            for (int i = 0; i < 4; ++i) image[at + std::size_t(i)] = std::uint8_t(h >> (8 * i));
        };
        setHandler(kDraw, "draw");
        setHandler(kMouseMove, "move");
        setHandler(kTimer, "timer");
        ModuleBuilder builder;
        builder.image(image)
            .function("_draw", code.address("draw"), code.address("draw_end"))
            .function("_move", code.address("move"), code.address("move_end"))
            .function("_timer", code.address("timer"), code.address("timer_end"))
            .global("_Handle", table)
            .global("_HandleMsgBlock", code.address("block"))
            .global("_HandleMsgBlockPre", code.address("pre"));
        module = builder.build();
    }

    // Word 0 goes to last before the poll, so a handler that runs later overwrites it and last
    // tells which handler started last.
    void handler(const std::string& name, bool polls) {
        code.mark(name);
        code.immediate(ENTER, 4, 0);
        code.single(INC, 4, Operand::absolute("count"));
        code.toRegister(MOV, 4, 3, Operand::absolute("block"));
        code.withRegister(MOV, 4, Operand::absolute("last"), 3);
        if (polls) {
            code.immediate(SMM, 1, 0);
            code.jumpTo(CALL, "poll");
            code.immediate(SMM, 1, 1);
        }
        code.mark(name + "_end");
        code.plain(RET);
    }
};

void writeBlock(MacroMachine& m, std::uint32_t address, const MacroMessageBlock& block) {
    for (std::uint32_t i = 0; i < block.size(); ++i) m.WriteMemory(address + 4 * i, block[i], 4);
}

TEST(MessageDelivery, RunsTheHandlerAndReturnsToWaiting) {
    WindowProgram program;
    RecordingPorts ports;
    auto m = loadMachine(ports, program.module);
    ASSERT_TRUE(m->state().Loaded) << ports.output;
    EXPECT_EQ(m->DeliverMessage(kTimer), 0);  // not waiting yet
    m->Run(1);
    ASSERT_TRUE(m->IsWindowMode());
    ASSERT_TRUE(m->IsLive());
    // Delivery has to carry the block from the pre area to the one the handler reads: 42 is
    // written to pre here and must turn up in last, which the handler loads from block.
    writeBlock(*m, m->GetMsgBlockPreAddress(), {42, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(m->DeliverMessage(kTimer), 1);
    EXPECT_EQ(m->ReadMemory(program.code.address("count"), 4), 1u);
    EXPECT_EQ(m->ReadMemory(program.code.address("last"), 4), 42u);
    EXPECT_FALSE(m->IsHandlerBusy());
    EXPECT_EQ(m->state().registers[qel::macro::PC], program.code.address("window_wait"));
    EXPECT_EQ(m->DeliverMessage(5), 0);  // no handler for the code
}

TEST(MessageDelivery, QueuesWhatArrivesWhileAHandlerRunsAndRunsItAtItsReturn) {
    WindowProgram program;
    RecordingPorts ports;
    auto m = loadMachine(ports, program.module);
    m->Run(1);
    int arrivals = 0;
    ports.onPoll = [&] {
        // One message arrives however often the stop button is looked at, which keeps the expected
        // count at 2: the draw and a single move.
        if (arrivals++ > 0) return;
        writeBlock(*m, m->GetMsgBlockPreAddress(), {7, 1, 1, 0, 0, 0, 0, 0});
        EXPECT_EQ(m->DeliverMessage(kMouseMove), 1);
        // A count of 1 shows the move was put aside and did not run inside the draw handler.
        EXPECT_EQ(m->queue().count(), 1u);
    };
    writeBlock(*m, m->GetMsgBlockPreAddress(), {3, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(m->DeliverMessage(kDraw), 1);
    EXPECT_EQ(m->ReadMemory(program.code.address("count"), 4), 2u);
    EXPECT_EQ(m->ReadMemory(program.code.address("last"), 4), 7u);
    EXPECT_TRUE(m->queue().empty());
    EXPECT_EQ(m->state().registers[qel::macro::PC], program.code.address("window_wait"));
    // The stack pointer is where loading put it, so neither the draw nor the queued move left a
    // frame behind.
    EXPECT_EQ(m->state().registers[qel::macro::SP], 0x40000u);
}

struct QueueCase {
    const char* what;
    std::uint32_t runningCode;
    MacroMessageBlock running;
    bool live;
    std::vector<std::pair<std::uint32_t, MacroMessageBlock>> arrivals;
    std::size_t queued;
};

TEST(MessageDelivery, QueuesByTheCompareClassOfTheCode) {
    // b differs from a in word 2 and c in word 0. A timer compares word 0, so behind timer a, b is
    // dropped and c queued. A move compares the place, so a and b make two entries but a twice
    // makes one.
    const MacroMessageBlock a{1, 2, 3}, b{1, 2, 4}, c{9, 2, 3};
    const QueueCase cases[] = {
        {"timer, same word 0 as the running one", kTimer, a, true, {{kTimer, b}}, 0},
        {"timer, another word 0", kTimer, a, true, {{kTimer, c}}, 1},
        {"draws never queue behind a draw", kDraw, a, true, {{kDraw, b}, {kDraw, c}, {kDraw, a}}, 0},
        {"moves with different places", kTimer, a, true, {{kMouseMove, a}, {kMouseMove, b}}, 2},
        {"moves with the same place", kTimer, a, true, {{kMouseMove, a}, {kMouseMove, a}}, 1},
        {"after a stop, one entry per code", kTimer, a, false, {{kMouseMove, a}, {kMouseMove, b}, {kMouseMove, c}}, 1},
    };
    for (const auto& q : cases) {
        WindowProgram program;
        RecordingPorts ports;
        auto m = loadMachine(ports, program.module);
        auto& s = m->state();
        s.WindowMode = true;
        s.HandlerActive = true;
        s.HandlerCode = q.runningCode;
        s.Live = q.live;
        // The running message is compared from the current block, so it is written there; arrivals
        // come through the pre area.
        writeBlock(*m, s.MsgBlockAddress, q.running);
        for (const auto& [code, block] : q.arrivals) {
            writeBlock(*m, s.MsgBlockPreAddress, block);
            // 1 comes back even when the message is dropped as a repeat, so the queue length is
            // what tells the cases apart.
            EXPECT_EQ(m->DeliverMessage(code), 1) << q.what;
        }
        EXPECT_EQ(m->queue().count(), q.queued) << q.what;
    }
}

TEST(MessageDelivery, DropsMessagesBeyondAFullQueue) {
    WindowProgram program;
    RecordingPorts ports;
    auto m = loadMachine(ports, program.module);
    auto& s = m->state();
    s.WindowMode = s.HandlerActive = s.Live = true;
    s.HandlerCode = kDraw;
    // The blocks all differ, so no move is merged with another; of the 130, two find no room.
    for (std::uint32_t i = 0; i < 130; ++i) {
        writeBlock(*m, s.MsgBlockPreAddress, {i, i, i});
        m->DeliverMessage(kMouseMove);
    }
    EXPECT_EQ(m->queue().count(), 128u);
}

TEST(MessageQueue, ComparesTheWordsOfEachClass) {
    const MacroMessageBlock base{1, 2, 3, 4};
    const struct {
        std::uint32_t code;
        int differingWord;
        bool same;
    } cases[] = {{0, 2, false}, {16, 2, false}, {5, 1, true}, {17, 0, false}, {6, 1, false},
                 {18, 2, true}, {2, 0, true},   {4, 0, true},  {19, 0, true},  {12, 3, true}};
    // One word is changed at a time: for code 6, {1, 3, 3, 4} against {1, 2, 3, 4} counts as
    // another message, while code 5 ignores the same change.
    for (const auto& c : cases) {
        MacroMessageBlock other = base;
        other[std::size_t(c.differingWord)] += 1;
        EXPECT_EQ(qel::macro::sameMessage(c.code, base, other), c.same) << c.code << " word " << c.differingWord;
    }
}

}  // namespace
}  // namespace qel::test::macro
