// The encodings that the round trip between the decoder and the line
// assembler leaves out, each with its reason.
#pragma once

#include "rebuilt_line.h"

#include <span>

namespace qel::asm_::line::test {

// Encodings the round trip leaves out, and why, with the half of the
// property each one is spared: the exact bytes of the rebuilt line, the
// operation of the listing text, or both (a form the assembler cannot write).
enum class Spares { ExactBytes, Listing, Both };

// One row of kExceptions. applies is a plain function pointer, so a lambda given for it can
// capture nothing and judges by the decoded instruction and its bytes alone. Each helper compares
// with the opposite single value, so Both answers true to both of them.
struct Exception {
    const char* reason;
    Spares spares;
    bool (*applies)(const Instruction&, std::span<const std::uint8_t>);
    bool sparesExact() const { return spares != Spares::Listing; }
    bool sparesListing() const { return spares != Spares::ExactBytes; }
};

// Counts memory operands marked indirect. The prefix rows tell 0, 1 and more apart, so a plain yes
// or no would not do.
inline int indirectOperands(const Instruction& in) {
    int count = 0;
    for (const Operand& op : in.operandList())
        if (op.kind == OperandKind::Memory && op.memory.indirect) ++count;
    return count;
}

// Finds a memory operand without a base that has three address bytes though two would hold it,
// such as 001234H. LDCTX and STCTX return first, so this never spares them. The cast turns a
// negative displacement into a large number, which cannot pass as low.
inline bool hasLowAbs24(const Instruction& in) {
    if (in.mnemonic == Mnemonic::LDCTX || in.mnemonic == Mnemonic::STCTX) return false;
    for (const Operand& op : in.operandList())
        if (op.kind == OperandKind::Memory && op.memory.base == Base::None && op.bytes == 3 &&
            static_cast<std::uint32_t>(op.memory.displacement) <= 0xFFFF)
            return true;
    return false;
}

// The opcode word the decoder took its fields from.
inline std::uint16_t opcodeWord(const Instruction& in, std::span<const std::uint8_t> bytes) {
    // A prefix fills the first byte and moves the opcode on by one.
    const std::size_t at = in.prefix == Prefix::None ? 0 : 1;
    // The first of three opcode bytes is left out of the word: 01 B2 C3 gives B2C3H.
    if (in.opcodeLength == 3) return static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at + 2]);
    // A one-byte opcode goes in the high half over a zero, so DE gives DE00H. Its next byte may
    // lie past the end of the encoding and must not be read.
    return static_cast<std::uint16_t>(bytes[at] << 8 | (in.opcodeLength > 1 ? bytes[at + 1] : 0));
}

inline bool isBitMove(Mnemonic m) {
    switch (m) {
    case Mnemonic::BMEQ: case Mnemonic::BMGE: case Mnemonic::BMGEU: case Mnemonic::BMGT:
    case Mnemonic::BMGTU: case Mnemonic::BMLE: case Mnemonic::BMLEU: case Mnemonic::BMLT:
    case Mnemonic::BMLTU: case Mnemonic::BMN: case Mnemonic::BMNE: case Mnemonic::BMNO:
    case Mnemonic::BMO: case Mnemonic::BMPZ:
        return true;
    default: return false;
    }
}

// Bits that the decoder does not read; the assembler writes them as its
// templates have them.
inline bool ignoredBitsDiffer(const Instruction& in, std::span<const std::uint8_t> bytes) {
    const std::uint16_t w = opcodeWord(in, bytes);
    const bool sizeBit = (w & 0x100) != 0;
    switch (in.group) {
    // The two mnemonics differ at opposite values of size, so they cannot share one test.
    case 49: return (in.mnemonic == Mnemonic::WAIT && in.size) || (in.mnemonic == Mnemonic::PUSH_L && !in.size);
    case 50: return (w & 0x8000) == 0 || (in.mnemonic == Mnemonic::EXTZ && sizeBit);
    case 52: return (in.index == 8 || in.index == 9) && !sizeBit;
    case 53: return in.index >= 8 && !sizeBit;
    // The mnemonic is tested before the byte, so the last byte of other instructions in this group
    // is not taken for a condition.
    case 42:
        // The condition byte's high nibble.
        return isBitMove(in.mnemonic) && (bytes[in.length - 1] & 0xF0) != 0;
    default: return false;
    }
}

inline bool isShiftLong(Mnemonic m) {
    return m == Mnemonic::SHA_L || m == Mnemonic::SHL_L || m == Mnemonic::SHANC_L || m == Mnemonic::SHLNC_L;
}

// Looks up the word before the dot, MOV for MOV.W; without a dot, find gives npos and substr keeps
// the whole text. A word that is not in the table settles nothing, and the operand test below
// still runs.
inline bool refusedIndirect(const Instruction& in) {
    if (indirectOperands(in) == 0) return false;
    const std::string mnemonic(mnemonicText(in.mnemonic));
    const AsmWordRow* row = findMnemonic(mnemonic.substr(0, mnemonic.find('.')));
    if (row && !row->indirectAllowed) return true;
    // The stack-relative moves take no indirect operand.
    for (const Operand& op : in.operandList())
        if (op.kind == OperandKind::Memory && op.memory.base == Base::SP) return true;
    return false;
}

// Rows are tested independently, and their order decides only which reason gets reported. The
// reason also serves as the counting key in the test, so two rows with the same text would be
// counted as one.
inline const Exception kExceptions[] = {
    {"08 decodes as BRK, which assembles to 00", Spares::ExactBytes,
     [](const Instruction& in, std::span<const std::uint8_t> bytes) {
         // The mnemonic is the same for both encodings, so only the raw byte tells them apart.
         // Behind a prefix, bytes[0] is the prefix, and the row on meaningless prefixes applies
         // instead.
         return in.mnemonic == Mnemonic::BRK && bytes[0] == 0x08;
     }},
    {"an absolute 24-bit address below 10000H is always written as a 16-bit one", Spares::ExactBytes,
     [](const Instruction& in, std::span<const std::uint8_t>) { return hasLowAbs24(in); }},
    {"a prefix before an instruction without an indirect operand means nothing and is not written "
     "(relative targets then count from another byte)", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.prefix != Prefix::None && indirectOperands(in) == 0;
     }},
    {"49 before an instruction with one indirect operand is written as that operand's own prefix", Spares::ExactBytes,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         // With two indirect operands this prefix is needed, so those encodings stay under the
         // exact check.
         return in.prefix == Prefix::Both && indirectOperands(in) == 1;
     }},
    {"a nibble move between R0L and R0L reads alike both ways; R0L is written as the source", Spares::ExactBytes,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.group == 53 && in.index <= 3 && in.operands[0].kind == OperandKind::Register &&
                in.operands[0].reg == Register::R0L;
     }},
    {"bits the decoder does not read are written as the templates have them", Spares::ExactBytes, ignoredBitsDiffer},
    {"the indirect prefix on an instruction that takes no indirect operand", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) { return refusedIndirect(in); }},
    {"an empty register list cannot be written", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return (in.mnemonic == Mnemonic::POPM || in.mnemonic == Mnemonic::PUSHM) && in.operands[0].value == 0;
     }},
    {"long shift counts outside -16..16 and 0 are refused", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         // A count held in a register is unknown until the instruction runs, so only immediates
         // are judged.
         if (!isShiftLong(in.mnemonic) || in.operands[0].kind != OperandKind::Immediate) return false;
         const std::int64_t count = in.operands[0].value;
         // -16 and 16 stay in the round trip, -17 and 17 drop out, and 0 drops out although it
         // lies within the range.
         return count == 0 || count < -16 || count > 16;
     }},
    {"a shift by R1H of R1H or R1 is refused", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         // operands[1] has a meaning only when there are two operands, so the count is tested
         // first. R1H is the upper half of R1, so either destination overlaps the count.
         return in.operandCount == 2 && in.operands[0].kind == OperandKind::Register &&
                in.operands[0].reg == Register::R1H && in.operands[1].kind == OperandKind::Register &&
                (in.operands[1].reg == Register::R1H || in.operands[1].reg == Register::R1);
     }},
    {"A0 and A1 in byte decimal, clip, minimum and maximum operations are refused", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         switch (in.mnemonic) {
         case Mnemonic::CLIP_B: case Mnemonic::DADC_B: case Mnemonic::DADD_B: case Mnemonic::DSBB_B: case Mnemonic::DSUB_B:
         case Mnemonic::MAX_B: case Mnemonic::MIN_B: break;
         default: return false;
         }
         // A0 or A1 counts in any position, but only as the operand itself; as the base of a
         // memory operand it has the kind Memory and does not match.
         for (const Operand& op : in.operandList())
             if (op.kind == OperandKind::Register && (op.reg == Register::A0 || op.reg == Register::A1)) return true;
         return false;
     }},
    {"EXTS with two operands extends a byte: size W is refused", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.mnemonic == Mnemonic::EXTS_W && in.operandCount == 2;
     }},
    {"a relative branch whose target wraps around the 24-bit address space", Spares::Both,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         // JMP.A and JSR.A hold the whole address, so their distance does not matter.
         if (!in.branchTarget || in.mnemonic == Mnemonic::JMP_A || in.mnemonic == Mnemonic::JSR_A) return false;
         // Widened to signed 64 bits so that a backward branch comes out negative. From 000010H to
         // FFFFF0H the distance is FFFFE0H, above 7FFFFFH, so the target was reached by wrapping.
         const std::int64_t distance = std::int64_t{*in.branchTarget} - std::int64_t{in.address};
         return distance > 0x7FFFFF || distance < -0x800000;
     }},
    {"the extended operations print their sign-extended byte unsigned", Spares::Listing,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         // Up to 7FH the signed and unsigned readings agree and the listing is still checked; from
         // 80H on they part, as 128 and -128.
         return signedByteImmediate(in) && in.operands[0].kind == OperandKind::Immediate &&
                in.operands[0].value >= 0x80;
     }},
};

// What the exceptions that apply to an instruction spare, and the first of
// them by name.
struct Spared {
    // Null when no row applied, otherwise a pointer into kExceptions, which lasts as long as the
    // program.
    const Exception* first = nullptr;
    bool exact = false;
    bool listing = false;
};

// Goes on after the first match because a later row may spare the other half: ExactBytes followed
// by Listing leaves nothing to check, though only the first row is named.
inline Spared sparedFor(const Instruction& in, std::span<const std::uint8_t> bytes) {
    Spared spared;
    for (const Exception& e : kExceptions) {
        if (!e.applies(in, bytes)) continue;
        if (!spared.first) spared.first = &e;
        spared.exact = spared.exact || e.sparesExact();
        spared.listing = spared.listing || e.sparesListing();
    }
    return spared;
}

}  // namespace qel::asm_::line::test
