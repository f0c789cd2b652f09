// The structured result that the simulated target executes from.
#include "core/asm/instruction_decoder.h"
#include "core/asm/instruction_text.h"
#include "golden_vector.h"

#include <gtest/gtest.h>

namespace qel::asm_ {
namespace {

// The relative branch targets expected below are worked out from the default address 0x1000.
Instruction decodeHex(const std::string& text, std::uint32_t address = 0x1000) {
    const auto bytes = hexBytes(text);
    return decode(bytes, address);
}

TEST(InstructionFields, AdjnzCarriesImmediateMemoryAndBranchTarget) {
    const Instruction i = decodeHex("F4 94 11 22 33");
    ASSERT_TRUE(i.ok());
    EXPECT_EQ(i.mnemonic, Mnemonic::ADJNZ_B);
    EXPECT_EQ(i.group, 41);
    EXPECT_EQ(i.index, 5);
    EXPECT_EQ(i.size, 0);
    EXPECT_EQ(i.destination, 10);
    EXPECT_EQ(i.opcodeLength, 2);
    ASSERT_EQ(i.operandCount, 3);
    EXPECT_EQ(i.operands[0].kind, OperandKind::Immediate);
    // The immediate has no byte of its own: bytes 2 and 3 hold the displacement and byte 4 the
    // branch, so the 4 comes out of the opcode bytes.
    EXPECT_EQ(i.operands[0].value, 4);
    const Operand& d = i.operands[1];
    EXPECT_EQ(d.kind, OperandKind::Memory);
    EXPECT_EQ(d.memory.base, Base::SB);
    EXPECT_EQ(d.memory.displacement, 0x2211);
    EXPECT_FALSE(d.memory.indirect);
    // Offsets count from the first byte of the instruction, so the displacement 11 22 lies at 2,
    // low byte first.
    EXPECT_EQ(d.offset, 2);
    EXPECT_EQ(d.bytes, 2);
    EXPECT_EQ(d.mode, 10);
    EXPECT_EQ(i.operands[2].kind, OperandKind::Address);
    EXPECT_EQ(i.operands[2].offset, 4);
    // Counted from the end of the opcode, 0x1000 + 2 + 0x33, and not from next(), which is 0x1005.
    EXPECT_EQ(i.branchTarget, 0x1035u);
    EXPECT_EQ(i.next(), 0x1005u);
}

TEST(InstructionFields, PrefixMakesBothOperandsIndirect) {
    const Instruction i = decodeHex("49 A4 00 11 22 33 44");
    ASSERT_TRUE(i.ok());
    EXPECT_EQ(i.prefix, Prefix::Both);
    EXPECT_EQ(i.mnemonic, Mnemonic::SUBX);
    EXPECT_EQ(i.index, 16);
    EXPECT_EQ(i.source, 8);
    EXPECT_EQ(i.destination, 8);
    ASSERT_EQ(i.operandCount, 2);
    // The count is asserted first because an empty list would pass this loop without a single
    // check.
    for (const Operand& op : i.operandList()) {
        EXPECT_EQ(op.kind, OperandKind::Memory);
        EXPECT_TRUE(op.memory.indirect);
        EXPECT_EQ(op.memory.base, Base::A0);
    }
    // The prefix is counted in the offsets: it is byte 0, the opcode bytes 1 and 2, so the two
    // displacements start at 3 and 5.
    EXPECT_EQ(i.operands[0].offset, 3);
    EXPECT_EQ(i.operands[1].offset, 5);
    EXPECT_EQ(i.operands[1].memory.displacement, 0x4433);
}

TEST(InstructionFields, FrameDisplacementIsSignedAndImmediateFollowsIt) {
    const Instruction i = decodeHex("34 F0 55");
    ASSERT_TRUE(i.ok());
    EXPECT_EQ(i.group, 36);
    ASSERT_EQ(i.operandCount, 2);
    // Operands stand in the order of the text, not of the bytes: the immediate comes first here
    // although its byte follows the displacement.
    EXPECT_EQ(i.operands[0].value, 0x55);
    EXPECT_EQ(i.operands[0].offset, 2);
    EXPECT_EQ(i.operands[1].memory.base, Base::FB);
    // F0 is taken as a signed byte: 240 - 256 = -16.
    EXPECT_EQ(i.operands[1].memory.displacement, -16);
    EXPECT_EQ(i.operands[1].offset, 1);
}

TEST(InstructionFields, PushRegisterListIsKeptInPopOrder) {
    const Instruction i = decodeHex("8F 11");
    ASSERT_EQ(i.operandCount, 1);
    EXPECT_EQ(i.operands[0].kind, OperandKind::RegisterList);
    // The push byte lists the registers in the opposite bit order to the pop byte, so it is
    // mirrored: bits 0 and 4 of 0x11 become bits 7 and 3, giving 0x88.
    EXPECT_EQ(i.operands[0].value, 0x88);  // R3 and FB
}

TEST(InstructionFields, RegistersAndBranchTargets) {
    const Instruction move = decodeHex("C9 EB");
    ASSERT_EQ(move.operandCount, 2);
    EXPECT_EQ(move.operands[0].reg, Register::R0);
    EXPECT_EQ(move.operands[1].reg, Register::R1);
    EXPECT_FALSE(move.branchTarget);

    // Relative targets count from the byte after the opcode: 0x1001 + 0x2211 = 0x3212, and 0x1001
    // - 2 = 0x0FFF. The jump after them holds its full address, low byte first.
    EXPECT_EQ(decodeHex("CE 11 22").branchTarget, 0x3212u);
    EXPECT_EQ(decodeHex("8B FE").branchTarget, 0x0FFFu);
    EXPECT_EQ(decodeHex("CC 11 22 33").branchTarget, 0x332211u);
}

TEST(InstructionFields, UndefinedHasNoOperationAndOpcodeLength) {
    const Instruction i = decodeHex("BE 03");
    EXPECT_EQ(i.status, DecodeStatus::Undefined);
    EXPECT_EQ(i.mnemonic, Mnemonic::Unknown);
    EXPECT_EQ(i.operandCount, 0);
    // The length covers both opcode bytes, so a caller can step over an undefined instruction.
    EXPECT_EQ(i.length, 2);
}

TEST(InstructionFields, NeverReadsPastTheGivenBytes) {
    // The third byte exists in memory but not in the window.
    const std::uint8_t memory[] = {0x05, 0x11, 0x22};
    const Instruction cut = decode(std::span(memory, 2), 0x1000);
    EXPECT_EQ(cut.status, DecodeStatus::Truncated);
    // A cut instruction has length 0 and an empty text, so a caller that advances by the length
    // would stay in place; Undefined and BeyondTop give a length of at least 1 in these tests.
    EXPECT_EQ(cut.length, 0);
    EXPECT_EQ(instructionText(cut), "");
    EXPECT_TRUE(decode(std::span(memory, 3), 0x1000).ok());
}

TEST(InstructionFields, RunningPastTheTopAddressAdvancesOneByte) {
    const Instruction i = decodeHex("05 11 22", 0xFFFFFF);
    // All three bytes are supplied, so this is not Truncated: the last two would lie above
    // 0xFFFFFF.
    EXPECT_EQ(i.status, DecodeStatus::BeyondTop);
    EXPECT_EQ(i.length, 1);
    EXPECT_EQ(instructionText(i), "???");
}

TEST(InstructionText, BranchTargetLabelIsCutToEightCharacters) {
    const LabelLookup labels = [](std::uint32_t address) -> std::optional<std::string> {
        // 0x1012 serves twice: as the target of the first branch, where the label is cut to eight
        // characters, and as the immediate of the last check, where the equal value must stay
        // unnamed.
        if (address == 0x1012) return "a_very_long_label";
        if (address == 0x2000) return "main";
        return std::nullopt;
    };
    EXPECT_EQ(instructionText(decodeHex("8A 11"), labels), "JLTU        a_very_l 001012H");
    EXPECT_EQ(instructionText(decodeHex("CD 00 20 00"), labels), "JSR.A       main 002000H");
    // Only address operands are named, never immediates or displacements.
    EXPECT_EQ(instructionText(decodeHex("05 12 10"), labels), "MOV.W       #1012H,R0");
}

}  // namespace
}  // namespace qel::asm_
