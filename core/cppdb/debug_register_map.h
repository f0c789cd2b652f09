// The debugging information's register numbers for the Dulo family and where
// each value comes from in target control's register set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qel::core::cppdb {

// Target-control register numbers the map refers to (bank 0; bank 1 is 8 on).
inline constexpr std::int32_t kTargetR0 = 0, kTargetR1 = 1, kTargetR2 = 2, kTargetR3 = 3,
                              kTargetA0 = 4, kTargetA1 = 5, kTargetFb = 6, kTargetSb = 7,
                              kTargetUsp = 16, kTargetIsp = 17, kTargetFlg = 18, kTargetPc = 19,
                              kTargetIntb = 20;
inline constexpr std::int32_t kBankOffset = 8;
inline constexpr std::uint32_t kTargetRegisterCount = 36;
inline constexpr std::uint32_t kFlgBank = 0x10;       // register bank 1 selected
inline constexpr std::uint32_t kFlgUserStack = 0x80;  // SP is USP, else ISP

enum class RegisterSource {
    Banked,  // R0..SB of the bank FLG selects
    Fixed,   // a register without banks
    Stack,   // USP or ISP, as FLG chooses
};

// value = (register >> shift) & mask, then, for a pair, the high register's
// low 16 bits above it.
struct DebugRegister {
    std::uint32_t number;
    RegisterSource source;
    std::int32_t reg;
    std::uint32_t shift;
    std::uint32_t mask;
    std::int32_t highReg;  // -1: not a pair; a banked register otherwise
};

inline constexpr std::uint32_t kAll = 0xFFFFFFFFu;
inline constexpr std::uint32_t kLow16 = 0xFFFFu;

inline constexpr std::array<DebugRegister, 32> kDebugRegisters{{
    {1, RegisterSource::Banked, kTargetR0, 0, 0xFF, -1},    // R0L
    {2, RegisterSource::Banked, kTargetR0, 8, 0xFF, -1},    // R0H
    {3, RegisterSource::Banked, kTargetR1, 0, 0xFF, -1},    // R1L
    {4, RegisterSource::Banked, kTargetR1, 8, 0xFF, -1},    // R1H
    {5, RegisterSource::Banked, kTargetR0, 0, kAll, -1},
    {6, RegisterSource::Banked, kTargetR1, 0, kAll, -1},
    {7, RegisterSource::Banked, kTargetR2, 0, kAll, -1},
    {8, RegisterSource::Banked, kTargetR3, 0, kAll, -1},
    {9, RegisterSource::Banked, kTargetA0, 0, kAll, -1},
    {10, RegisterSource::Banked, kTargetA1, 0, kAll, -1},
    {11, RegisterSource::Banked, kTargetFb, 0, kAll, -1},
    {12, RegisterSource::Fixed, kTargetPc, 0, kAll, -1},
    {13, RegisterSource::Fixed, kTargetIntb, 0, kAll, -1},
    {14, RegisterSource::Fixed, kTargetIntb, 16, kLow16, -1},  // INTBH
    {15, RegisterSource::Fixed, kTargetIntb, 0, kLow16, -1},   // INTBL
    {16, RegisterSource::Stack, kTargetIsp, 0, kAll, -1},      // SP
    {17, RegisterSource::Fixed, kTargetIsp, 0, kAll, -1},
    {18, RegisterSource::Fixed, kTargetUsp, 0, kAll, -1},
    {19, RegisterSource::Banked, kTargetSb, 0, kAll, -1},
    {20, RegisterSource::Fixed, kTargetFlg, 0, kAll, -1},
    {21, RegisterSource::Banked, kTargetR0, 0, kLow16, kTargetR2},  // R2R0
    {22, RegisterSource::Banked, kTargetR1, 0, kLow16, kTargetR3},  // R3R1
    {23, RegisterSource::Banked, kTargetA0, 0, kLow16, kTargetA1},  // A1A0
    {32, RegisterSource::Fixed, kTargetFlg, 12, 0x7, -1},           // IPL
    {33, RegisterSource::Fixed, kTargetFlg, 0, 1, -1},              // FLG bits 0..7
    {34, RegisterSource::Fixed, kTargetFlg, 1, 1, -1},
    {35, RegisterSource::Fixed, kTargetFlg, 2, 1, -1},
    {36, RegisterSource::Fixed, kTargetFlg, 3, 1, -1},
    {37, RegisterSource::Fixed, kTargetFlg, 4, 1, -1},
    {38, RegisterSource::Fixed, kTargetFlg, 5, 1, -1},
    {39, RegisterSource::Fixed, kTargetFlg, 6, 1, -1},
    {40, RegisterSource::Fixed, kTargetFlg, 7, 1, -1},
}};

constexpr std::optional<DebugRegister> findDebugRegister(std::uint32_t number) {
    for (const DebugRegister& r : kDebugRegisters)
        if (r.number == number) return r;
    return std::nullopt;
}

// A register in the debugging information's numbering, composed from
// target-control registers that read(number) gives as optional values: 0 for
// a number the map does not hold, nothing when a read fails.
template <class Read>
std::optional<std::uint32_t> composeDebugRegister(std::uint32_t number, Read read) {
    const std::optional<DebugRegister> entry = findDebugRegister(number);
    if (!entry) return 0u;
    std::int32_t reg = entry->reg;
    std::int32_t high = entry->highReg;
    if (entry->source != RegisterSource::Fixed) {
        const std::optional<std::uint32_t> flg = read(kTargetFlg);
        if (!flg) return std::nullopt;
        if (entry->source == RegisterSource::Stack) {
            reg = (*flg & kFlgUserStack) ? kTargetUsp : kTargetIsp;
        } else if (*flg & kFlgBank) {
            reg += kBankOffset;
            if (high >= 0) high += kBankOffset;
        }
    }
    const std::optional<std::uint32_t> low = read(reg);
    if (!low) return std::nullopt;
    std::uint32_t value = (*low >> entry->shift) & entry->mask;
    if (high >= 0) {
        const std::optional<std::uint32_t> upper = read(high);
        if (!upper) return std::nullopt;
        value |= (*upper & kLow16) << 16;
    }
    return value;
}

}  // namespace qel::core::cppdb
