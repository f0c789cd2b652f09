// One operand of a decoded instruction, as data a caller can act on without
// reading the printed text, together with how the listing prints it.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::asm_ {

enum class Register : std::uint8_t {
    // General registers: 16-bit, their 8-bit halves, 32-bit pairs.
    R0, R1, R2, R3, A0, A1, R0L, R0H, R1L, R1H, R2R0, R3R1,
    // Frame, static base and stack pointer.
    SB, FB, SP,
    // Control registers.
    INTB, SVP, VCT, ISP, DCT0, DCT1, FLG, SVF, DRC0, DRC1, DMD0, DMD1,
    DMA0, DMA1, DRA0, DRA1, DSA0, DSA1,
    // Single flags of FLG.
    FlagC, FlagD, FlagZ, FlagS, FlagB, FlagO, FlagI, FlagU,
};

// The register's name as the listings print it ("R0L", "INTB", "C").
std::string_view registerText(Register reg);

// Base of a memory operand; None is an absolute address.
enum class Base : std::uint8_t { None, A0, A1, SB, FB, SP };

enum class OperandKind : std::uint8_t {
    Invalid,       // a mode its class does not have; printed "???"
    Register,      // `reg`
    Memory,        // `memory`
    Immediate,     // `value` with `style` and `digits`
    Address,       // branch or call target in `value` (24 bits)
    BitNumber,     // plain number in `value` (a bit number)
    RegisterList,  // `value` is a mask: bit 0 R0, 1 R1, 2 R2, 3 R3, 4 A0, 5 A1, 6 SB, 7 FB
};

// How an immediate prints.
enum class NumberStyle : std::uint8_t {
    Hex,        // "#" upper-case hex with at least `digits` digits, then "H"
    SignedHex,  // "#", "-" when negative, the magnitude in hex, then "H"
    Decimal,    // "#" decimal with at least `digits` digits, no suffix
    DecimalH,   // "#" decimal, then "H"
};

struct MemoryOperand {
    Base base = Base::None;
    // One more level of memory: the operand's address is read from the
    // location (the prefix bytes' doing).
    bool indirect = false;
    bool hasDisplacement = false;     // false only for "[A0]" and "[A1]"
    bool signedDisplacement = false;  // FB- and SP-relative forms
    // The displacement (sign-extended when signed), or the absolute address.
    std::int32_t displacement = 0;
    std::uint8_t digits = 0;  // hex digits printed for an unsigned displacement
};

struct Operand {
    OperandKind kind = OperandKind::Invalid;
    Register reg = Register::R0;
    MemoryOperand memory;
    std::int64_t value = 0;
    NumberStyle style = NumberStyle::Hex;
    std::uint8_t digits = 0;
    // Where the operand's own bytes lie: offset from the instruction's first
    // byte (prefix included) and their count; 0 bytes when it has none.
    std::uint8_t offset = 0;
    std::uint8_t bytes = 0;
    // The 5-bit (or short) addressing mode it was decoded from, or -1.
    std::int8_t mode = -1;
};

}  // namespace qel::asm_
