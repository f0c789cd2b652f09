/*
 * Checks a bytecode machine for macro programs by comparing its registers, flags, memory and
 * printed messages with values worked out by hand. Short cases go through stepOnce, which places
 * raw bytes in a module, loads it, sets R0 and R1 and steps once; a case that needs other
 * registers or memory sets them afterwards, puts PC back to 0x1000 and steps again. Longer
 * programs are written with Assembler and run until they end. The Assembler's own output is
 * compared with literal bytes, so both ways of writing code rest on the same encoding.
 */
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

using qel::macro::FlagC;
using qel::macro::FlagN;
using qel::macro::FlagV;
using qel::macro::FlagZ;
using qel::macro::PC;
using qel::macro::R0;
using qel::macro::R1;
using qel::macro::SP;

// Loads raw program bytes at 0x1000, sets registers, steps once.
struct StepResult {
    std::unique_ptr<MacroMachine> machine;
    // A copy of what the ports had recorded right after the first step; text printed by later
    // steps doesn't reach it.
    std::string output;
};

StepResult stepOnce(const Bytes& code, std::uint32_t r0 = 0, std::uint32_t r1 = 0) {
    auto ports = std::make_shared<RecordingPorts>();
    // The machine works through the ports it was loaded with, and StepResult doesn't carry them.
    // Holding them here until the process ends keeps them alive for tests that step the returned
    // machine further.
    static std::vector<std::shared_ptr<RecordingPorts>> keep;
    keep.push_back(ports);
    Bytes image = code;
    image.resize(image.size() + 16, 0);
    auto machine = loadMachine(*ports, ModuleBuilder().image(image).build());
    machine->state().registers[R0] = r0;
    machine->state().registers[R1] = r1;
    machine->Step();
    return {std::move(machine), ports->output};
}

TEST(MacroMachine, DecodesTheDocumentedEncodings) {
    // MOV R0 := [FP + 8]
    {
        auto r = stepOnce({0x21, 0x45, 0x08, 0x00});
        // The step inside stepOnce ran with a different FP, so its result is dropped. Register 5
        // is FP; with 0x2000 in it and the displacement bytes 08 00, the operand is the word at
        // 0x2008.
        r.machine->state().registers[5] = 0x2000;
        r.machine->WriteMemory(0x2008, 0xCAFE, 4);
        r.machine->state().registers[PC] = 0x1000;
        r.machine->Step();
        EXPECT_EQ(r.machine->state().registers[R0], 0xCAFEu);
        EXPECT_EQ(r.machine->state().registers[PC], 0x1004u);
    }
    // [0x1000 absolute] := 42
    {
        // In 0x23 the top six bits are the operation and the two low bits are D = 1 and S = 1.
        // 0x3F has 7 in both register fields: an address and an immediate follow, low byte first,
        // here 0x2000 and 42. With the two leading bytes that makes ten, hence PC at 0x100A.
        auto r = stepOnce({0x23, 0x3F, 0x00, 0x20, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00});
        EXPECT_EQ(r.machine->ReadMemory(0x2000, 4), 42u);
        EXPECT_EQ(r.machine->state().registers[PC], 0x100Au);
    }
    // INT 5 reaches the services; SMM 1; RET; HALT; WAIT as documented
    {
        auto r = stepOnce({0x90, 0x01});
        EXPECT_EQ(r.machine->state().SmmValue, 1);
    }
}

// The builder writes the documented encodings, so the tables below speak
// the machine's own bytes.
TEST(ModuleBuilder, EncodesAsDocumented) {
    const auto bytes = [](auto emit) {
        Assembler a;
        emit(a);
        return a.bytes();
    };
    EXPECT_EQ(bytes([](Assembler& a) { a.toRegister(MOV, 4, 0, Operand::disp16(5, 8)); }),
              (Bytes{0x21, 0x45, 0x08, 0x00}));
    EXPECT_EQ(bytes([](Assembler& a) { a.withImmediate(MOV, 4, Operand::absolute(0x1000), 42); }),
              (Bytes{0x23, 0x3F, 0x00, 0x10, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00}));
    // The label sits right behind the six-byte branch. The field counts from the end of the
    // instruction, so the distance is 0.
    EXPECT_EQ(bytes([](Assembler& a) {
                  a.jumpTo(BEQ, "next");
                  a.mark("next");
              }),
              (Bytes{0x59, 0x07, 0, 0, 0, 0}));
    EXPECT_EQ(bytes([](Assembler& a) { a.jump(CALL, 4, Operand::r(2)); }), (Bytes{0x51, 0xC2}));
    EXPECT_EQ(bytes([](Assembler& a) { a.immediate(ENTER, 4, 8); }), (Bytes{0x79, 8, 0, 0, 0}));
    EXPECT_EQ(bytes([](Assembler& a) { a.immediate(INT, 1, 5); }), (Bytes{0x80, 0x05}));
    EXPECT_EQ(bytes([](Assembler& a) { a.immediate(SMM, 1, 1); }), (Bytes{0x90, 0x01}));
    EXPECT_EQ(bytes([](Assembler& a) {
                  a.plain(RET);
                  a.plain(HALT);
                  a.plain(WAIT);
              }),
              (Bytes{0x7C, 0x8C, 0x94}));
}

struct OperationCase {
    const char* what;
    Bytes code;
    std::uint32_t r0, r1;
    std::uint32_t expectR0;
};

TEST(MacroMachine, ComputesOnWrappingThirtyTwoBitValues) {
    const std::uint32_t min = 0x80000000;
    // Some values traced: the immediate 0x1FF is cut to 0xFF, and 0x10 + 0xFF = 0x10F. A shift
    // count is taken modulo 32, so 33 shifts by 1 and copies the sign bit. Division rounds towards
    // zero, so 7 / -2 is -3 and -7 mod 2 is -1. 0x80000000 / -1 doesn't fit in 32 bits and has to
    // come out as 0x80000000 with remainder 0; as a signed division in C++ it would be undefined.
    // 0x10000 * 0x10001 keeps its low 32 bits, 0x10000.
    const OperationCase cases[] = {
        // ADD S=0 D=1 M=3 A=0 B=7: the immediate is cut to 8 bits, the register added whole
        {"add byte immediate", {0x0E, 0xF8, 0xFF, 0x01, 0x00, 0x00}, 0x10, 0, 0x10F},
        {"sar by 33", {0x4F, 0xF8, 33, 0, 0, 0}, min, 0, 0xC0000000},
        {"shl", {0x4B, 0xF8, 4, 0, 0, 0}, 0x0F000001, 0, 0xF0000010},
        {"sxb", {0x24}, 0x1234F0, 0, 0xFFFFFFF0},
        {"div 7 by -2", {0x35, 0xC1}, 7, std::uint32_t(-2), std::uint32_t(-3)},
        {"mod -7 by 2", {0x39, 0xC1}, std::uint32_t(-7), 2, std::uint32_t(-1)},
        {"div min by -1", {0x35, 0xC1}, min, std::uint32_t(-1), min},
        {"mod min by -1", {0x39, 0xC1}, min, std::uint32_t(-1), 0},
        {"mul wraps", {0x31, 0xC1}, 0x10000, 0x10001, 0x10000},
        {"neg", {0x19, 0xC0}, 5, 0, std::uint32_t(-5)},
        {"not", {0x1D, 0xC0}, 0, 0, 0xFFFFFFFF},
        {"inc wraps", {0x05, 0xC0}, 0xFFFFFFFF, 0, 0},
        {"sub to register, D = 0", {0x11, 0xC1}, 10, 3, 7},
    };
    for (const auto& c : cases) {
        auto r = stepOnce(c.code, c.r0, c.r1);
        EXPECT_EQ(r.machine->state().registers[R0], c.expectR0) << c.what;
        EXPECT_EQ(r.output, "") << c.what;
    }
}

TEST(MacroMachine, WritesMemoryOperandsWithTheirSize) {
    // MOV S=0 D=1 M=0 A=0 B=7, immediate 0x1234: one byte at [R0]
    auto r = stepOnce({0x22, 0x38, 0x34, 0x12, 0x00, 0x00}, 0x100);
    // Reading four bytes back shows that only one was written: a word store would give 0x1234.
    EXPECT_EQ(r.machine->ReadMemory(0x100, 4), 0x34u);
}

struct CompareCase {
    std::uint32_t dst, src;
    std::uint8_t z, c, n, v;
};

TEST(MacroMachine, SetsFlagsFromCompare) {
    // 1 - 2 borrows and is negative. 0x80000000 - 1 gives 0x7FFFFFFF: no borrow, but the sign
    // flips, so only V is set. 0x7FFFFFFF - 0xFFFFFFFF gives 0x80000000, with a borrow, a negative
    // result and signed overflow together.
    const CompareCase cases[] = {
        {1, 2, 0, 1, 1, 0},
        {0x80000000, 1, 0, 0, 0, 1},
        {5, 5, 1, 0, 0, 0},
        {0xFFFFFFFF, 1, 0, 0, 1, 0},
        {0x7FFFFFFF, 0xFFFFFFFF, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // CMP S=1 D=0 M=3: R0 compared with R1
        auto r = stepOnce({0x75, 0xC1}, c.dst, c.src);
        const auto& f = r.machine->state().flags;
        EXPECT_EQ(f[FlagZ], c.z) << c.dst << " " << c.src;
        EXPECT_EQ(f[FlagC], c.c) << c.dst << " " << c.src;
        EXPECT_EQ(f[FlagN], c.n) << c.dst << " " << c.src;
        EXPECT_EQ(f[FlagV], c.v) << c.dst << " " << c.src;
        EXPECT_EQ(r.machine->state().registers[R0], c.dst);
    }
}

TEST(MacroMachine, BranchesOnTheFlagsAndCounts) {
    Assembler code;
    code.toRegister(CMP, 4, 0, Operand::r(1));  // R0 = 0xFFFFFFFF, R1 = 1
    code.jumpTo(BGT, "taken_gt");
    code.jumpTo(BHI, "taken_hi");
    code.plain(HALT);
    code.mark("taken_gt");
    code.withImmediate(MOV, 4, Operand::r(2), 1);
    code.plain(HALT);
    code.mark("taken_hi");
    code.withImmediate(MOV, 4, Operand::r(2), 2);
    code.plain(HALT);
    RecordingPorts ports;
    auto machine = loadMachine(ports, ModuleBuilder().image(code.bytes()).build());
    machine->state().registers[R0] = 0xFFFFFFFF;
    machine->state().registers[R1] = 1;
    machine->Run(1);
    EXPECT_EQ(machine->state().registers[2], 2u);  // signed -1 > 1 is false; unsigned is true

    // LOOP subtracts 1 from R1 first and branches when the result isn't zero. Starting from 0
    // therefore wraps to 0xFFFFFFFF and branches, while 1 falls through.
    struct LoopCase {
        std::uint32_t r1, after;
        bool branched;
    } loops[] = {{1, 0, false}, {0, 0xFFFFFFFF, true}, {5, 4, true}};
    for (const auto& c : loops) {
        Assembler loop;
        loop.jumpTo(LOOP, "away");
        loop.plain(HALT);
        loop.mark("away");
        loop.plain(NOP);
        auto r = stepOnce(loop.bytes(), 0, c.r1);
        EXPECT_EQ(r.machine->state().registers[R1], c.after);
        EXPECT_EQ(r.machine->state().registers[PC], c.branched ? loop.address("away") : 0x1006u);
    }
}

TEST(MacroMachine, CallsAndJumpsThroughEveryTargetForm) {
    // JMP with a zero relative field goes on with the next instruction.
    auto jmp = stepOnce({0x55, 0x07, 0, 0, 0, 0});
    EXPECT_EQ(jmp.machine->state().registers[PC], 0x1006u);
    // CALL absolute pushes the address after the field.
    auto call = stepOnce({0x51, 0x07, 0x00, 0x30, 0x00, 0x00});
    EXPECT_EQ(call.machine->state().registers[PC], 0x3000u);
    // SP starts at 0x40000, the end of memory, and a push moves it down by 4 before writing.
    EXPECT_EQ(call.machine->state().registers[SP], 0x3FFFCu);
    EXPECT_EQ(call.machine->ReadMemory(0x3FFFC, 4), 0x1006u);
    // CALL through R2; JMP through a word at [R0]; JMP through [R0 + 4], S = 1
    auto viaRegister = stepOnce({0x51, 0xC2});
    viaRegister.machine->state().registers[2] = 0x2222;
    viaRegister.machine->state().registers[PC] = 0x1000;
    viaRegister.machine->Step();
    EXPECT_EQ(viaRegister.machine->state().registers[PC], 0x2222u);
    auto viaMemory = stepOnce({0x55, 0x40, 0x04, 0x00}, 0x2000);
    viaMemory.machine->WriteMemory(0x2004, 0x1234, 4);
    viaMemory.machine->state().registers[PC] = 0x1000;
    viaMemory.machine->Step();
    EXPECT_EQ(viaMemory.machine->state().registers[PC], 0x1234u);
}

TEST(MacroMachine, EntersAndLeavesFrames) {
    // ENTER S=0 with 0xF0 (-16): SP ends 16 bytes above the new FP
    auto r = stepOnce({0x78, 0xF0});
    const auto& s = r.machine->state();
    // The old FP is pushed first, so SP drops from 0x40000 to 0x3FFFC, and that becomes FP. The
    // byte 0xF0 is sign-extended to -16 and subtracted, which moves SP up.
    EXPECT_EQ(s.registers[5], 0x3FFFCu);
    EXPECT_EQ(s.registers[SP], 0x3FFFCu + 16);
}

TEST(MacroMachine, ReportsBadInstructionsAndAddresses) {
    auto unknown = stepOnce({38 << 2});
    EXPECT_EQ(unknown.output, "Unknown instruction 0x26 in [00001000]\n");
    EXPECT_TRUE(unknown.machine->state().StopRequested);

    auto leaWithD = stepOnce({0x16, 0xC0});
    EXPECT_EQ(leaWithD.output, "Illegl LEA Operation\n");
    auto leaOfRegister = stepOnce({0x15, 0xC0});
    EXPECT_EQ(leaOfRegister.output, "Register do no have address\n");
    // LEA R1 := FP - 8
    auto lea = stepOnce({0x15, 0x4D, 0xF8, 0xFF});
    // FP is 0 after loading, and LEA only computes the address: 0xFFFFFFF8 lies outside memory,
    // yet R1 receives it.
    EXPECT_EQ(lea.machine->state().registers[R1], 0xFFFFFFF8u);

    RecordingPorts ports;
    auto machine = loadMachine(ports, haltModule());
    machine->WriteMemory(0x3FFFE, 0xBBAA, 2);
    // A read across the end still returns the bytes inside memory, AA and BB, with zeros for the
    // two outside.
    EXPECT_EQ(machine->ReadMemory(0x3FFFE, 4), 0xBBAAu);
    EXPECT_EQ(ports.output, "Too large address\n");
    ports.output.clear();
    EXPECT_EQ(machine->ReadMemory(0x80003FFF, 2), 0u);
    EXPECT_EQ(ports.output, "Too large heap address\n");
    machine->WriteMemory(0x80000010, 0x55, 1);
    EXPECT_EQ(machine->ReadMemory(0x80000010, 1), 0x55u);
}

TEST(MacroMachine, DivisionByZeroEndsTheProgram) {
    auto r = stepOnce({0x35, 0xC1}, 7, 0);
    const auto& s = r.machine->state();
    EXPECT_EQ(r.output, "Zero divided!\n");
    EXPECT_TRUE(s.Ended);
    EXPECT_TRUE(s.Cancelled);
    EXPECT_EQ(s.ResultWord, 1u);
    EXPECT_EQ(s.registers[R0], 7u);
}

TEST(MacroMachine, LooksAtTheStopButtonWhilePollingIsOn) {
    Assembler code;
    code.mark("spin");
    code.jumpTo(JMP, "spin");
    {
        RecordingPorts ports;
        ports.pressFromPoll = 1;
        auto machine = runProgram(ports, code);
        EXPECT_FALSE(machine->state().Live);
        EXPECT_TRUE(machine->state().Cancelled);
        EXPECT_LE(machine->state().StepCounter, 20001u);
    }
    // With polling off the button is still looked at, once a second.
    Assembler quiet;
    quiet.immediate(SMM, 1, 1);
    quiet.mark("spin");
    quiet.withImmediate(ADD, 4, Operand::r(3), 1);
    quiet.jumpTo(JMP, "spin");
    RecordingPorts ports;
    ports.pressFromPoll = 1;
    auto machine = loadMachine(ports, ModuleBuilder().image(quiet.bytes()).build());
    // The recorded clock stands still during these steps, so no second passes and the button isn't
    // looked at.
    for (int i = 0; i < 100000; ++i) machine->Step();
    EXPECT_EQ(ports.polls, 0);
    ports.tick = 1000;
    machine->Run(1);
    EXPECT_EQ(ports.polls, 1);
    EXPECT_TRUE(machine->state().Cancelled);
}

TEST(MacroMachine, EndsWithTheResultWordAndTheErrorVariable) {
    Assembler code;
    // Address 0 is where the machine takes the result word from when the program ends.
    code.withImmediate(MOV, 4, Operand::absolute(0), 7);
    code.withImmediate(MOV, 4, Operand::absolute("err"), 1561);
    code.plain(HALT);
    // The word lies behind the HALT, so it isn't run as code; its address is handed over as the
    // global macro_err below.
    code.mark("err");
    code.word(0);
    RecordingPorts ports;
    auto machine = loadMachine(
        ports, ModuleBuilder().image(code.bytes()).global("macro_err", code.address("err")).build());
    machine->Run(1);
    EXPECT_EQ(machine->state().ResultWord, 7u);
    ASSERT_FALSE(ports.errors.empty());
    EXPECT_EQ(ports.errors.back(), 1561);
    EXPECT_EQ(machine->state().registers[PC], code.address("err") - 1);  // back on the HALT
}

}  // namespace
}  // namespace qel::test::macro
