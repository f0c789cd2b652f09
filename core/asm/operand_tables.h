// Register columns of the operand classes: which register a mode or a 3-bit
// register number names in each class. nullopt prints "???".
#pragma once

#include "core/asm/operand.h"

#include <array>
#include <optional>

namespace qel::asm_::detail {

using OptRegister = std::optional<Register>;

// A general operand's class, without its indirect twin.
enum class OperandClass : std::uint8_t {
    Word,           // C0
    Byte,           // C1
    Long,           // C2
    ByteLow,        // C3, C23
    WordLow,        // C4, C22
    ByteNoAddress,  // C24
};

// Registers of modes 2, 3, 16, 17, 18 and 19, in that order.
using RegisterColumns = std::array<OptRegister, 6>;

namespace tables {
using enum Register;
inline constexpr OptRegister N = std::nullopt;

inline constexpr std::array<RegisterColumns, 6> kClassRegisters{{
    {A0, A1, R2, R3, R0, R1},        // Word
    {A0, A1, R0H, R1H, R0L, R1L},    // Byte
    {A0, A1, N, N, R2R0, R3R1},      // Long
    {A0, A1, N, N, R0L, R1L},        // ByteLow
    {A0, A1, N, N, R0, R1},          // WordLow
    {N, N, R0H, R1H, R0L, R1L},      // ByteNoAddress
}};

using NumberedRegisters = std::array<OptRegister, 8>;
inline constexpr NumberedRegisters kWordRegisters{R0, R1, A0, A1, R2, R3, N, N};      // C5
inline constexpr NumberedRegisters kByteRegisters{R0L, R1L, N, N, R0H, R1H, N, N};    // C6
inline constexpr NumberedRegisters kLongRegisters{R2R0, R3R1, A0, A1, N, N, N, N};    // C7
inline constexpr NumberedRegisters kControlRegisters{INTB, SP, SB, FB, SVP, VCT, N, ISP};  // C18
inline constexpr NumberedRegisters kDmaRegisters{DCT0, DCT1, FLG, SVF, DRC0, DRC1, DMD0, DMD1};  // C19
inline constexpr NumberedRegisters kDmaAddressRegisters{N, N, DMA0, DMA1, DRA0, DRA1, DSA0, DSA1};  // C20
inline constexpr NumberedRegisters kFlags{FlagC, FlagD, FlagZ, FlagS, FlagB, FlagO, FlagI, FlagU};  // C21
}  // namespace tables

}  // namespace qel::asm_::detail
