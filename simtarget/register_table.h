#pragma once
// The 36 registers in the numbering of the register command: name, digits on
// the wire, width of the value.

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::sim {

struct RegisterRow {
    std::string_view name;
    int digits;
    int bits;
};

inline constexpr int kRegisterCount = 36;

inline constexpr std::array<RegisterRow, kRegisterCount> kRegisterTable{{
    {"0R0", 4, 16}, {"0R1", 4, 16}, {"0R2", 4, 16}, {"0R3", 4, 16},
    {"0A0", 6, 24}, {"0A1", 6, 24}, {"0FB", 6, 24}, {"0SB", 6, 24},
    {"1R0", 4, 16}, {"1R1", 4, 16}, {"1R2", 4, 16}, {"1R3", 4, 16},
    {"1A0", 6, 24}, {"1A1", 6, 24}, {"1FB", 6, 24}, {"1SB", 6, 24},
    {"USP", 6, 24}, {"ISP", 6, 24}, {"FLG", 4, 16}, {"PC", 6, 24},
    {"INTB", 6, 24}, {"SVF", 4, 16}, {"SVP", 6, 24}, {"VCT", 6, 24},
    {"DMD0", 4, 8}, {"DMD1", 4, 8}, {"DCT0", 4, 16}, {"DCT1", 4, 16},
    {"DRC0", 4, 16}, {"DRC1", 4, 16}, {"DMA0", 6, 24}, {"DMA1", 6, 24},
    {"DSA0", 6, 24}, {"DSA1", 6, 24}, {"DRA0", 6, 24}, {"DRA1", 6, 24},
}};

// Register numbers the monitor itself needs.
namespace reg {
inline constexpr int R0 = 0;   // bank 0; bank 1 is R0 + 8
inline constexpr int A0 = 4;
inline constexpr int FB = 6;
inline constexpr int SB = 7;
inline constexpr int BankSize = 8;
inline constexpr int USP = 16;
inline constexpr int ISP = 17;
inline constexpr int FLG = 18;
inline constexpr int PC = 19;
inline constexpr int INTB = 20;
}  // namespace reg

// Address of the four-byte reset vector (least significant byte first).
inline constexpr uint32_t kResetVectorAddress = 0xFFFFFC;

}  // namespace qel::sim
