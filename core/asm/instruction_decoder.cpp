/*
 * Takes one instruction apart in stages: an optional prefix, one to three opcode bytes, then the
 * operands, which the decoder of the opcode's group reads. One cursor runs through all stages and
 * remembers a failed read, so it is checked after each stage and before the result is settled.
 * Opcodes without a group are dealt with before the decoder table is consulted. The group decoder
 * fills in the result, and its verdict decides the status and length.
 */
#include "core/asm/instruction_decoder.h"

#include "core/asm/decoder_context.h"

#include <array>

namespace qel::asm_ {
namespace {

using detail::ByteCursor;
using detail::DecodeContext;
using detail::Opcode;
using detail::Verdict;

using GroupDecoder = Verdict (*)(DecodeContext&);
// Indexed by group - 36, so the order must follow the group numbers: group 39 is entry 3.
constexpr std::array<GroupDecoder, 18> kGroupDecoders{
    detail::decodeGroup36, detail::decodeGroup37, detail::decodeGroup38, detail::decodeGroup39,
    detail::decodeGroup40, detail::decodeGroup41, detail::decodeGroup42, detail::decodeGroup43,
    detail::decodeGroup44, detail::decodeGroup45, detail::decodeGroup46, detail::decodeGroup47,
    detail::decodeGroup48, detail::decodeGroup49, detail::decodeGroup50, detail::decodeGroup51,
    detail::decodeGroup52, detail::decodeGroup53};

Prefix prefixOf(std::uint8_t byte) {
    switch (byte) {
    case 0x09: return Prefix::Destination;
    case 0x41: return Prefix::Source;
    case 0x49: return Prefix::Both;
    default: return Prefix::None;
    }
}

int opcodeLength(std::uint8_t b1) {
    if (b1 == 0x01) return 3;
    // BEh needs its own test because its low digit, 14, is outside the 0 to 9 rule: 89h has two
    // bytes, 8Ah only one.
    if (b1 == 0xBE || (b1 >= 0x80 && (b1 & 0xF) <= 9)) return 2;
    return 1;
}

void markUndefined(Instruction& instruction, std::size_t length) {
    instruction.status = DecodeStatus::Undefined;
    instruction.length = static_cast<std::uint8_t>(length);
    instruction.mnemonic = Mnemonic::Unknown;
    // Operands and a target may already have been added when the verdict comes, so they are
    // dropped; prefix, group and fields stay.
    instruction.operandCount = 0;
    instruction.branchTarget.reset();
}

// Settles what the cursor saw: running past the top address or past the
// window overrides whatever the steps built.
Instruction finish(Instruction instruction, const ByteCursor& cursor) {
    // The top address wins when both failures apply; either way a fresh Instruction drops the
    // prefix and operands gathered so far.
    if (cursor.beyondTop()) {
        Instruction beyond;
        beyond.address = instruction.address;
        beyond.status = DecodeStatus::BeyondTop;
        beyond.length = 1;
        return beyond;
    }
    if (cursor.truncated()) {
        Instruction truncated;
        truncated.address = instruction.address;
        truncated.status = DecodeStatus::Truncated;
        return truncated;
    }
    return instruction;
}

}  // namespace

Instruction decode(std::span<const std::uint8_t> bytes, std::uint32_t address) {
    ByteCursor cursor(bytes, address);
    Instruction result;
    result.address = address;

    Opcode opcode;
    std::uint8_t first = cursor.next();
    opcode.prefix = prefixOf(first);
    if (opcode.prefix != Prefix::None) first = cursor.next();
    result.prefix = opcode.prefix;
    const std::size_t prefixLength = opcode.prefix == Prefix::None ? 0 : 1;
    if (cursor.failed()) return finish(result, cursor);

    // A prefix before another prefix means nothing: both bytes are one
    // undefined instruction.
    if (opcode.prefix != Prefix::None && prefixOf(first) != Prefix::None) {
        markUndefined(result, 2);
        return result;
    }

    opcode.b1 = first;
    opcode.address = address + static_cast<std::uint32_t>(prefixLength);
    opcode.length = opcodeLength(first);
    if (opcode.length >= 2) opcode.b2 = cursor.next();
    if (opcode.length == 3) opcode.b3 = cursor.next();
    // A three-byte opcode leaves its leading 01h out of w, so the group decoders take their bit
    // fields from the last two bytes.
    opcode.w = opcode.length == 3 ? static_cast<std::uint16_t>(opcode.b2 << 8 | opcode.b3)
                                  : static_cast<std::uint16_t>(opcode.b1 << 8 | opcode.b2);
    result.opcodeLength = static_cast<std::uint8_t>(opcode.length);
    if (cursor.failed()) return finish(result, cursor);
    const std::size_t undefinedLength = prefixLength + static_cast<std::size_t>(opcode.length);

    // These bytes and the two below are settled here, so classifyGroup never sees them.
    if (first == 0x00 || first == 0x08) {
        if (opcode.prefix != Prefix::None) {
            markUndefined(result, undefinedLength);
            return result;
        }
        result.status = DecodeStatus::Ok;
        result.mnemonic = Mnemonic::BRK;
        result.narrowMnemonic = true;
        result.length = 1;
        return result;
    }
    if (first == 0x40 || first == 0x48) {
        markUndefined(result, undefinedLength);
        return result;
    }

    const int group = detail::classifyGroup(opcode);
    if (group == 0) {
        markUndefined(result, undefinedLength);
        return result;
    }
    result.group = static_cast<std::uint8_t>(group);
    DecodeContext context{cursor, result, opcode};
    const Verdict verdict = kGroupDecoders[static_cast<std::size_t>(group - 36)](context);
    // Comes before the verdict, since a decoder that ran out of bytes may have judged values that
    // were never there.
    if (cursor.failed()) return finish(result, cursor);
    switch (verdict) {
    case Verdict::Defined:
        result.status = DecodeStatus::Ok;
        result.length = static_cast<std::uint8_t>(cursor.position());
        break;
    case Verdict::Undefined:
        markUndefined(result, undefinedLength);
        break;
    case Verdict::UndefinedAfterOperands:
        // The cursor has passed operand bytes here, so its position, not undefinedLength, is the
        // length.
        markUndefined(result, cursor.position());
        break;
    }
    return result;
}

}  // namespace qel::asm_
