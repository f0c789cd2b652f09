// Decoder of the Dulo instruction set: one instruction from a window of bytes
// into structured fields. It is the single source of instruction lengths and
// operands; the listing texts are formatted from its result
// (core/asm/instruction_text.h) and the simulated target executes from it.
//
// It depends on nothing else of the core (object library qeldecoder) and never
// reads a byte outside the window it is given.
#pragma once

#include "core/asm/mnemonic.h"
#include "core/asm/operand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qel::asm_ {

// Highest target address; no instruction may run past it.
inline constexpr std::uint32_t kTopAddress = 0xFFFFFF;
// The longest instruction in bytes: a prefixed CLIP.W with a 24-bit
// displacement. The target family states 10, but this one encoding takes 11,
// and disassembly of memory reads this many so it never lacks a byte.
inline constexpr std::size_t kMaxInstructionBytes = 11;

// The prefix byte that makes memory operands one level indirect.
enum class Prefix : std::uint8_t {
    None,
    Destination,  // 09h
    Source,       // 41h
    Both,         // 49h
};

enum class DecodeStatus : std::uint8_t {
    // Decoded. The mnemonic may still be Unknown for the few encodings that
    // print "???" in place of a mnemonic but keep their operands; they have
    // no operation to execute.
    Ok,
    // No defined operation: printed "???" alone; `length` is the prefix and
    // opcode bytes (and a condition byte already read).
    Undefined,
    // The instruction would run past kTopAddress: printed "???", length 1.
    BeyondTop,
    // The window ends before the instruction does: nothing was decoded and
    // `length` is 0. Callers report it as undecodable bytes.
    Truncated,
};

struct Instruction {
    DecodeStatus status = DecodeStatus::Truncated;
    std::uint32_t address = 0;  // address of the first byte
    std::uint8_t length = 0;    // bytes the instruction occupies
    Prefix prefix = Prefix::None;
    std::uint8_t opcodeLength = 0;  // 1, 2 or 3 (prefix not counted)
    // The instruction group, 36 to 53; 0 for BRK and encodings without one.
    std::uint8_t group = 0;
    std::uint8_t index = 0;  // operation index within the group
    std::uint8_t size = 0;   // size bit: 0 byte, 1 word
    // Raw source and destination fields (addressing mode or number), or -1.
    std::int8_t source = -1;
    std::int8_t destination = -1;
    Mnemonic mnemonic = Mnemonic::Unknown;
    // BRK prints in a narrower mnemonic column.
    bool narrowMnemonic = false;
    // Operands in printed order.
    std::array<Operand, 4> operands{};
    std::uint8_t operandCount = 0;
    // Target of a branch or call whose target is in the instruction.
    std::optional<std::uint32_t> branchTarget;

    bool ok() const { return status == DecodeStatus::Ok; }
    // Address of the following instruction (start + length).
    std::uint32_t next() const { return address + length; }
    std::span<const Operand> operandList() const { return {operands.data(), operandCount}; }
};

// Decodes the instruction whose first byte is bytes[0], at `address`.
Instruction decode(std::span<const std::uint8_t> bytes, std::uint32_t address);

}  // namespace qel::asm_
