// The registers an assembler-level expression names after "%", in target
// control's register numbering (the row's index is the number).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qel::core::expr::asmexpr {

inline constexpr std::array<std::string_view, 36> kRegisterNames{
    "0R0",  "0R1",  "0R2",  "0R3",  "0A0",  "0A1",  "0FB",  "0SB",  "1R0",
    "1R1",  "1R2",  "1R3",  "1A0",  "1A1",  "1FB",  "1SB",  "USP",  "ISP",
    "FLG",  "PC",   "INTB", "SVF",  "SVP",  "VCT",  "DMD0", "DMD1", "DCT0",
    "DCT1", "DRC0", "DRC1", "DMA0", "DMA1", "DSA0", "DSA1", "DRA0", "DRA1"};

// The register number of a name compared without regard to case.
std::optional<int> registerNumber(std::string_view name);

}  // namespace qel::core::expr::asmexpr
