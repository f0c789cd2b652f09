// The compiler list of [OTHER] OMF: only the index is stored, and only
// entries 14 and 15 are offered.
#pragma once

#include <array>
#include <string_view>

namespace qel::targetgui {

inline constexpr std::array<std::string_view, 17> kCompilerNames{
    "Compiler 0",  "Compiler 1",  "Compiler 2",  "Compiler 3",  "Compiler 4",  "Compiler 5",
    "Compiler 6",  "Compiler 7",  "Compiler 8",  "Compiler 9",  "Compiler 10", "Compiler 11",
    "Compiler 12", "Compiler 13", "Dulo C (IEEE-695)", "Dulo C (IEEE-695, ELF/DWARF2.0)", "Compiler 16",
};

inline constexpr int kCompilerIeee = 14;
inline constexpr int kCompilerElf = 15;
inline constexpr int kFormatElf = 3;
inline constexpr int kFormatIeee = 5;

}  // namespace qel::targetgui
