// Printed names of the registers, in the order of the Register enumeration.
#include "core/asm/operand.h"

#include <array>

namespace qel::asm_ {
namespace {

// The position is the enumerator's value, so a register added to the enumeration needs its name at
// the same place.
constexpr std::array<std::string_view, 41> kRegisterNames{
    "R0",   "R1",   "R2",   "R3",   "A0",   "A1",   "R0L",  "R0H",  "R1L",  "R1H", "R2R0",
    "R3R1", "SB",   "FB",   "SP",   "INTB", "SVP",  "VCT",  "ISP",  "DCT0", "DCT1", "FLG",
    "SVF",  "DRC0", "DRC1", "DMD0", "DMD1", "DMA0", "DMA1", "DRA0", "DRA1", "DSA0", "DSA1",
    "C",    "D",    "Z",    "S",    "B",    "O",    "I",    "U"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(kRegisterNames.size() == static_cast<std::size_t>(Register::FlagU) + 1);

}  // namespace

std::string_view registerText(Register reg) {
    const auto index = static_cast<std::size_t>(reg);
    return index < kRegisterNames.size() ? kRegisterNames[index] : std::string_view("???");
}

}  // namespace qel::asm_
