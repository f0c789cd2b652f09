// What the core knows about the Dulo family: the register set, the register
// window rows, the numbered MCU constants and the capability answers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qel::core::control {

struct RegisterRow {
    std::string_view name;
    std::int32_t digits;  // on the wire and in the windows
    std::int32_t bits;    // the width a written value must fit
};

inline constexpr std::size_t kRegisterCount = 36;
inline constexpr std::int32_t kPcRegister = 19;
inline constexpr std::int32_t kIntbRegister = 20;
inline constexpr std::int32_t kFlgRegister = 18;

inline constexpr std::array<RegisterRow, kRegisterCount> kRegisters{{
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

struct RegisterWindowRow {
    std::string_view name;
    std::string_view menu;
    std::int32_t number;
    // The bank-1 register when FLG selects bank 1; -1 for no bank.
    std::int32_t bank1Number;
};

inline constexpr std::array<RegisterWindowRow, 4> kRegisterWindowRows{{
    {"FB", "&FB", 6, 14},
    {"SB", "&SB", 7, 15},
    {"USP", "&USP", 16, -1},
    {"ISP", "&ISP", 17, -1},
}};

inline constexpr std::uint32_t kTopAddress = 0xFFFFFF;
inline constexpr std::int32_t kLeastSignificantFirst = 274;

struct NumberedAnswer {
    std::int32_t number;
    std::int32_t answer;
};

inline constexpr std::array<NumberedAnswer, 12> kMcuConstants{{
    {262, 3}, {263, 0xFFFFFF}, {264, 6}, {265, kLeastSignificantFirst}, {267, 2}, {269, 4},
    {270, 10}, {271, 65535}, {272, 65535}, {296, 0xFFFFFF}, {297, 6}, {298, 16},
}};

// Capability answers that do not depend on the monitor kind.
inline constexpr std::array<NumberedAnswer, 18> kFixedServices{{
    {275, 1}, {276, 1}, {277, 1}, {278, 0}, {279, 0}, {281, 0}, {302, -16}, {1001, 0},
    {1002, 0x40000}, {1005, 0x40000}, {1012, 1}, {1016, 1}, {1023, 1}, {1031, 1},
    {1013, 1}, {1014, 1}, {1030, 1}, {1019, 0},
}};

inline constexpr std::int32_t kServiceDownloadMethod = 1032;
inline constexpr std::int32_t kServiceHostQuery = 1036;
inline constexpr std::int32_t kServicePassCounts = 1030;
inline constexpr std::int32_t kServiceResetWhileRunning = 1019;

constexpr std::int32_t lookUp(std::span<const NumberedAnswer> table, std::int32_t number) {
    for (const auto& row : table)
        if (row.number == number) return row.answer;
    return 0;
}

// The capability answer for a monitor kind character.
constexpr std::int32_t serviceAnswer(std::int32_t number, char kind) {
    if (number == kServiceDownloadMethod) return kind == 'A' ? 6 : kind == 'F' ? 5 : 1;
    if (number == kServiceHostQuery)
        return (kind == '3' || kind == '4' || kind == 'A' || kind == 'F') ? 0 : 1;
    return lookUp(kFixedServices, number);
}

constexpr std::int32_t mcuConstant(std::int32_t number) { return lookUp(kMcuConstants, number); }

// The call instruction at an address: its length from its first two bytes, 0
// when it is none.
constexpr std::uint32_t callLength(std::uint8_t first, std::uint8_t second) {
    switch (first) {
    case 0xCD: return 4;
    case 0xCF: return 3;
    case 0xEF: return 2;
    case 0xFF: return 1;
    case 0x00: return 1;
    case 0xBE: return 2;
    case 0xBF: return 1;
    default: break;
    }
    const bool indexed = ((first & 0xF1) == 0xC1 && (second & 0x3F) == 0x1F) ||
                         ((first & 0xF1) == 0x90 && (second & 0x3F) == 0x01);
    if (!indexed) return 0;
    const std::uint32_t index = (second >> 6) + (first & 0x0E) * 2u;
    if (index <= 3 || (index >= 16 && index <= 19)) return 2;
    if (index <= 7) return 3;
    if (index <= 11 || index == 15) return 4;
    if (index <= 14) return 5;
    return 0;
}

constexpr bool isReturnOpcode(std::uint8_t byte) {
    return byte == 0x9E || byte == 0x9F || byte == 0xDF || byte == 0xFC;
}

}  // namespace qel::core::control
