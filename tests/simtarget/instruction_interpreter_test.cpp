// The interpreter against the table of what instructions do: bytes and
// state before, registers, flags and memory after.

#include "simtarget/instruction_interpreter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/asm/instruction_decoder.h"
#include "core/asm/mnemonic.h"
#include "simtarget/cpu_flags.h"
#include "simtarget/instruction_fetch.h"

namespace qel::sim {
namespace {

// Every table case starts here, so the jump targets and pushed return addresses in the table are
// worked out from 1000h.
constexpr uint32_t kAt = 0x1000;

// The number is the index used by RegisterFile and kRegisterTable. The flag register is one of
// these, so flags are set and expected as one whole value.
struct Reg {
    int number;
    uint32_t value;
};

struct Bytes {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// One row of the table. Registers missing from after must keep their old value, since the test
// compares all of them, but memory is compared just at the addresses listed in memoryAfter.
struct InterpreterCase {
    const char* name;
    // Operands of several bytes come low byte first: "15 05 00 33 00" stores the word 0033h at
    // address 0005h.
    const char* code;      // hexadecimal bytes at 001000h
    const char* mnemonic;  // what the decoder calls them
    std::vector<Reg> before;
    // Also holds pointers and vectors. In the indirect move, the bytes at 2211h give the address
    // 3000h, and 33h is stored there. PUSH.B starts with AAh in its stack slot to show that the
    // upper byte is really written as zero.
    std::vector<Bytes> memoryBefore;
    ExecResult result;
    // Compared in every case. For the direct relative jumps the displacement counts from the byte
    // after the opcode: "8A 11" goes to 1001h + 11h = 1012h, and "BB 80" to 1001h - 80h = 0F81h.
    // The indirect JMPI.W and JSRI.W count from the instruction itself: 1000h + 10h = 1010h.
    // ADJNZ.B has its displacement one byte later and reaches 1002h + 33h = 1035h.
    uint32_t pcAfter;
    // A long value in a register pair has its low half in R0 and its high half in R2. Adding 1 to
    // 0001FFFFh therefore leaves 0 in R0 and 2 in R2.
    std::vector<Reg> after;  // registers that change (PC apart)
    // Stack contents are listed from the new stack pointer upwards. JSR.A is four bytes long, so
    // it pushes 00001004h, seen as 04 10 00 00 at 3FFCh.
    std::vector<Bytes> memoryAfter;
};

void PrintTo(const InterpreterCase& c, std::ostream* os) { *os << c.name; }

// Reads numbers separated by blanks until the text ends or something is not hexadecimal. Each
// number becomes one byte, so the blanks between bytes are needed.
std::vector<uint8_t> hexBytes(const char* text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    unsigned value = 0;
    while (in >> std::hex >> value) out.push_back(static_cast<uint8_t>(value));
    return out;
}

class SimInterpreter : public testing::TestWithParam<InterpreterCase> {};

TEST_P(SimInterpreter, ChangesExactlyWhatTheInstructionDoes) {
    const auto& c = GetParam();
    TargetMemory memory;
    RegisterFile registers;
    memory.write(kAt, hexBytes(c.code));
    // Written after the code, so a case that listed an address within the instruction would
    // replace its bytes.
    for (const auto& b : c.memoryBefore) memory.write(b.address, b.bytes);
    registers.setPc(kAt);
    for (const auto& r : c.before) registers.set(r.number, r.value);

    // Decodes from the same memory that execute will read, and stops the case if the row does not
    // hold the instruction it names.
    ASSERT_EQ(asm_::mnemonicText(fetchInstruction(memory, kAt).mnemonic), c.mnemonic);

    // Copied before execution, so every register not named in after is expected to keep its
    // starting value.
    RegisterFile expected = registers;
    for (const auto& r : c.after) expected.set(r.number, r.value);
    expected.setPc(c.pcAfter);

    EXPECT_EQ(InstructionInterpreter().execute(memory, registers), c.result);
    // Covers the flag register, both stack pointers and the second bank as well, so an unwanted
    // change to any register shows up under its name.
    for (int n = 0; n < kRegisterCount; ++n)
        EXPECT_EQ(registers.get(n), expected.get(n)) << kRegisterTable[static_cast<std::size_t>(n)].name;
    for (const auto& b : c.memoryAfter)
        for (std::size_t i = 0; i < b.bytes.size(); ++i)
            EXPECT_EQ(memory.read(b.address + static_cast<uint32_t>(i)), b.bytes[i])
                << std::hex << "at " << b.address + i;
}

using flag::B;
using flag::C;
using flag::O;
using flag::S;
using flag::U;
using flag::Z;
// With B set in the flag register, an instruction that names R0 writes register 8 and leaves
// register 0 alone, which the bank case checks.
constexpr int R0 = 0, R1 = 1, R2 = 2, R3 = 3, A0 = 4, FB = 6, SB = 7, BANK1_R0 = 8;
// U in the flag register chooses the stack pointer: the same opcode 42 adds 1 to ISP when U is
// clear and to USP when it is set.
constexpr int USP = reg::USP, ISP = reg::ISP, FLG = reg::FLG, INTB = reg::INTB;
constexpr auto OK = ExecResult::Executed;

INSTANTIATE_TEST_SUITE_P(
    Table, SimInterpreter,
    testing::Values(
        // Moves: every destination kind, flags from the value moved.
        InterpreterCase{"mov_byte_immediate_keeps_high_half", "04 11", "MOV.B", {{R0, 0xAB00}}, {}, OK, 0x1002,
                        {{R0, 0xAB11}}, {}},
        InterpreterCase{"mov_zero_sets_Z", "02", "MOV.B", {{R0, 0x1234}, {FLG, S}}, {}, OK, 0x1001,
                        {{R0, 0x1200}, {FLG, Z}}, {}},
        InterpreterCase{"mov_word_to_absolute", "15 05 00 33 00", "MOV.W", {}, {}, OK, 0x1005, {},
                        {{0x0005, {0x33, 0x00}}}},
        InterpreterCase{"mov_to_SB_relative", "24 80 01", "MOV.B", {{SB, 0x2000}}, {}, OK, 0x1003, {},
                        {{0x2080, {0x01}}}},
        InterpreterCase{"mov_to_negative_FB_offset", "34 F0 55", "MOV.B", {{FB, 0x3000}}, {}, OK, 0x1003, {},
                        {{0x2FF0, {0x55}}}},
        InterpreterCase{"mov_register_to_register_sign", "C9 EB", "MOV.W", {{R0, 0x8000}}, {}, OK, 0x1002,
                        {{R1, 0x8000}, {FLG, S}}, {}},
        InterpreterCase{"mov_long_to_register_pair", "B8 B1 78 56 34 12", "MOV.L", {}, {}, OK, 0x1006,
                        {{R0, 0x5678}, {R2, 0x1234}}, {}},
        InterpreterCase{"mov_through_indirect_destination", "09 14 11 22 33", "MOV.B", {},
                        {{0x2211, {0x00, 0x30, 0x00, 0x00}}}, OK, 0x1005, {}, {{0x3000, {0x33}}}},
        InterpreterCase{"mova_loads_the_address", "D7 DA 34 12", "MOVA", {}, {}, OK, 0x1004, {{A0, 0x1234}}, {}},
        InterpreterCase{"bank_1_selected_by_B", "05 11 22", "MOV.W", {{FLG, B}}, {}, OK, 0x1003,
                        {{BANK1_R0, 0x2211}}, {}},
        // Arithmetic and its flags.
        InterpreterCase{"add_word_wraps_to_zero", "07 01 00", "ADD.W", {{R0, 0xFFFF}}, {}, OK, 0x1003,
                        {{R0, 0}, {FLG, C | Z}}, {}},
        InterpreterCase{"sub_word_borrows", "0F 01 00", "SUB.W", {{R0, 0}}, {}, OK, 0x1003,
                        {{R0, 0xFFFF}, {FLG, S}}, {}},
        InterpreterCase{"cmp_sets_flags_only", "47 05 00", "CMP.W", {{R0, 3}}, {}, OK, 0x1003, {{FLG, S}}, {}},
        InterpreterCase{"add_register_pair_from_memory", "B9 B2 34 12", "ADD.L", {{R0, 0xFFFF}, {R2, 0x0001}},
                        {{0x1234, {0x01, 0x00, 0x00, 0x00}}}, OK, 0x1004, {{R0, 0}, {R2, 2}}, {}},
        InterpreterCase{"inc_word_on_address_register", "A1 8E", "INC.W", {{A0, 0x1234}}, {}, OK, 0x1002,
                        {{A0, 0x1235}}, {}},
        InterpreterCase{"add_long_one_to_A0_carries_into_bit_16", "8C", "ADD.L", {{A0, 0x12FFFF}}, {}, OK, 0x1001,
                        {{A0, 0x130000}}, {}},
        InterpreterCase{"add_to_SP_leaves_flags", "42", "ADD.L", {{ISP, 0x4000}, {FLG, Z}}, {}, OK, 0x1001,
                        {{ISP, 0x4001}}, {}},
        InterpreterCase{"user_stack_pointer_selected_by_U", "42", "ADD.L", {{USP, 0x5000}, {FLG, U}}, {}, OK,
                        0x1001, {{USP, 0x5001}}, {}},
        InterpreterCase{"adjnz_reaching_zero_falls_through", "F4 94 11 22 33", "ADJNZ.B", {},
                        {{0x2211, {0xFC}}}, OK, 0x1005, {}, {{0x2211, {0x00}}}},
        InterpreterCase{"adjnz_not_zero_branches", "F4 94 11 22 33", "ADJNZ.B", {}, {{0x2211, {0x01}}}, OK,
                        0x1035, {}, {{0x2211, {0x05}}}},
        // Jumps, taken and not.
        InterpreterCase{"jmp_short", "4A", "JMP.S", {}, {}, OK, 0x1002, {}, {}},
        InterpreterCase{"jltu_taken_without_carry", "8A 11", "JLTU", {}, {}, OK, 0x1012, {}, {}},
        InterpreterCase{"jltu_not_taken_with_carry", "8A 11", "JLTU", {{FLG, C}}, {}, OK, 0x1002, {}, {}},
        InterpreterCase{"jmp_byte_backwards", "BB 80", "JMP.B", {}, {}, OK, 0x0F81, {}, {}},
        InterpreterCase{"jmp_word", "CE 11 22", "JMP.W", {}, {}, OK, 0x3212, {}, {}},
        InterpreterCase{"jmp_absolute", "CC 11 22 33", "JMP.A", {}, {}, OK, 0x332211, {}, {}},
        // Calls, returns, frames and the stack.
        InterpreterCase{"jsr_absolute_pushes_return_address", "CD 00 20 00", "JSR.A", {{ISP, 0x4000}}, {}, OK,
                        0x2000, {{ISP, 0x3FFC}}, {{0x3FFC, {0x04, 0x10, 0x00, 0x00}}}},
        InterpreterCase{"jsr_word_relative", "CF 00 F0", "JSR.W", {{ISP, 0x4000}}, {}, OK, 0x0001, {{ISP, 0x3FFC}},
                        {{0x3FFC, {0x03, 0x10, 0x00, 0x00}}}},
        InterpreterCase{"rts_pops_return_address", "DF", "RTS", {{ISP, 0x3FFC}}, {{0x3FFC, {0x04, 0x10, 0x00, 0x00}}},
                        OK, 0x1004, {{ISP, 0x4000}}, {}},
        InterpreterCase{"enter_builds_a_frame", "EC 10", "ENTER", {{ISP, 0x4000}, {FB, 0x5000}}, {}, OK, 0x1002,
                        {{ISP, 0x3FEC}, {FB, 0x3FFC}}, {{0x3FFC, {0x00, 0x50, 0x00, 0x00}}}},
        InterpreterCase{"exitd_unwinds_and_returns", "FC", "EXITD", {{ISP, 0x3FEC}, {FB, 0x3FFC}},
                        {{0x3FFC, {0x00, 0x50, 0x00, 0x00, 0x04, 0x10, 0x00, 0x00}}}, OK, 0x1004,
                        {{ISP, 0x4004}, {FB, 0x5000}}, {}},
        InterpreterCase{"pushm_saves_the_list", "8F 11", "PUSHM", {{ISP, 0x4000}, {R3, 0x3333}, {FB, 0x123456}}, {},
                        OK, 0x1002, {{ISP, 0x3FFA}}, {{0x3FFA, {0x33, 0x33, 0x56, 0x34, 0x12, 0x00}}}},
        InterpreterCase{"popm_restores_the_list", "8E 11", "POPM", {{ISP, 0x3FFA}},
                        {{0x3FFA, {0x34, 0x12, 0x56, 0x34, 0x12, 0x00}}}, OK, 0x1002,
                        {{ISP, 0x4000}, {R0, 0x1234}, {A0, 0x123456}}, {}},
        InterpreterCase{"push_word_register", "C9 CE", "PUSH.W", {{ISP, 0x4000}, {R1, 0xBEEF}}, {}, OK, 0x1002,
                        {{ISP, 0x3FFE}}, {{0x3FFE, {0xEF, 0xBE}}}},
        InterpreterCase{"push_byte_takes_a_word_slot", "AE 7F", "PUSH.B", {{ISP, 0x4000}},
                        {{0x3FFE, {0xAA, 0xAA}}}, OK, 0x1002, {{ISP, 0x3FFE}}, {{0x3FFE, {0x7F, 0x00}}}},
        InterpreterCase{"jsri_word_relative_to_the_instruction", "C3 5F 20", "JSRI.W",
                        {{ISP, 0x4000}, {5, 0x2000}}, {{0x2020, {0x10, 0x00}}}, OK, 0x1010, {{ISP, 0x3FFC}},
                        {{0x3FFC, {0x03, 0x10, 0x00, 0x00}}}},
        InterpreterCase{"jmpi_word_backwards", "C3 4F 20", "JMPI.W", {{5, 0x2000}}, {{0x2020, {0xF0, 0xFF}}}, OK,
                        0x0FF0, {}, {}},
        InterpreterCase{"int_saves_flags_and_return_address", "BE 08", "INT",
                        {{ISP, 0x4000}, {INTB, 0x10000}, {FLG, flag::I | C}}, {{0x10008, {0x00, 0x30, 0x00, 0x00}}},
                        OK, 0x3000, {{ISP, 0x3FFA}, {FLG, C}},
                        {{0x3FFA, {0x02, 0x10, 0x00, 0x00, 0x41, 0x00}}}},
        InterpreterCase{"reit_restores_them", "9E", "REIT", {{ISP, 0x3FFA}},
                        {{0x3FFA, {0x02, 0x10, 0x00, 0x00, 0x41, 0x00}}}, OK, 0x1002, {{ISP, 0x4000}, {FLG, 0x41}},
                        {}},
        InterpreterCase{"freit_from_the_save_registers", "9F", "FREIT", {{22, 0x2345}, {21, 0x0041}}, {}, OK,
                        0x2345, {{FLG, 0x41}}, {}},
        // Control registers and flags.
        InterpreterCase{"fset_sets_one_flag", "D1 EA", "FSET", {{FLG, C}}, {}, OK, 0x1002, {{FLG, C | Z}}, {}},
        InterpreterCase{"ldc_flag_register", "D5 AA 34 12", "LDC", {}, {}, OK, 0x1004, {{FLG, 0x1234}}, {}},
        InterpreterCase{"ldc_interrupt_table_base", "D5 28 56 34 12", "LDC", {}, {}, OK, 0x1005,
                        {{INTB, 0x123456}}, {}},
        InterpreterCase{"stc_stack_pointer", "D9 91", "STC", {{ISP, 0x4000}}, {}, OK, 0x1002, {{R0, 0x4000}}, {}},
        InterpreterCase{"nop", "DE", "NOP", {}, {}, OK, 0x1001, {}, {}},
        // Stops: the program counter stays on the instruction.
        InterpreterCase{"brk_stops", "00", "BRK", {}, {}, ExecResult::BreakInstruction, 0x1000, {}, {}},
        InterpreterCase{"undefined_opcode_stops", "40", "???", {}, {}, ExecResult::Undefined, 0x1000, {}, {}},
        InterpreterCase{"und_instruction_stops", "FF", "UND", {}, {}, ExecResult::Undefined, 0x1000, {}, {}},
        InterpreterCase{"instruction_outside_the_subset_stops", "88 8E", "DIVU.B", {{R0, 0x10}}, {},
                        ExecResult::Unsupported, 0x1000, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two bytes take up the last two addresses, FFFFFEh and FFFFFFh, so the rest of the operand
// would lie outside the 24-bit space. The fetch must not wrap round to address 0, and the program
// counter stays on the instruction as for the other stops.
TEST(SimInterpreterEdges, InstructionRunningPastTheTopOfMemoryIsUndefined) {
    TargetMemory memory;
    RegisterFile registers;
    memory.write(0xFFFFFE, std::vector<uint8_t>{0xCC, 0x11});  // JMP.A needs four bytes
    registers.setPc(0xFFFFFE);
    EXPECT_EQ(InstructionInterpreter().execute(memory, registers), ExecResult::Undefined);
    EXPECT_EQ(registers.pc(), 0xFFFFFEu);
}

TEST(SimInterpreterEdges, CallAndReturnRoundTrip) {
    TargetMemory memory;
    RegisterFile registers;
    memory.write(0x1000, std::vector<uint8_t>{0xCD, 0x00, 0x20, 0x00, 0xDE});  // JSR.A 2000h; NOP
    memory.write(0x2000, std::vector<uint8_t>{0xEC, 0x04, 0xFC});               // ENTER #4; EXITD
    registers.setPc(0x1000);
    registers.set(reg::ISP, 0x8000);
    registers.set(reg::FB, 0x7777);
    InstructionInterpreter cpu;
    // Stops at the first instruction that does not execute, since the final values would say
    // little after that. The NOP at 1004h is the return point and is not run.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(cpu.execute(memory, registers), ExecResult::Executed);
    EXPECT_EQ(registers.pc(), 0x1004u);
    EXPECT_EQ(registers.get(reg::ISP), 0x8000u);
    EXPECT_EQ(registers.get(reg::FB), 0x7777u);
}

}  // namespace
}  // namespace qel::sim
