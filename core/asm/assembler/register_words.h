// Registers and reserved words of the assembler, sorted by name, with the
// operand class each register stands for when written as an operand.
#pragma once

#include "core/asm/assembler/operand_classes.h"
#include "core/asm/assembler/word_row.h"

#include <array>

namespace qel::asm_::line {

namespace reg {
// Names the registers and flags and gives each its operand class. A word found in kRegisterWords
// yields a code that merely identifies it; registerOperandClass then maps the code to a class
// whose bits carry the register size and mode field, or a control or flag number. A new register
// needs a code, a row in name order with the array count raised, and a case in the switch, since a
// code without a case gets class 0 and readGeneral refuses it.
inline constexpr std::int32_t kA0 = 1002, kA1 = 1004, kFlagB = 1006, kFlagC = 1008, kFlagD = 1010,
                              kDCT0 = 1012, kDCT1 = 1014, kDMA0 = 1016, kDMA1 = 1018, kDMD0 = 1020,
                              kDMD1 = 1022, kDRA0 = 1024, kDRA1 = 1026, kDRC0 = 1028, kDRC1 = 1030,
                              kDSA0 = 1032, kDSA1 = 1034, kFB = 1036, kFLG = 1038, kFlagI = 1040,
                              kINTB = 1042, kIPL = 1044, kISP = 1046, kFlagO = 1048, kR0 = 1052,
                              kR0H = 1054, kR0L = 1056, kR1 = 1058, kR1H = 1060, kR1L = 1062,
                              kR2 = 1064, kR2R0 = 1065, kR3 = 1066, kR3R1 = 1067, kFlagS = 1068,
                              kSB = 1070, kSP = 1074, kSVF = 1076, kSVP = 1078, kFlagU = 1080,
                              kVCT = 1082, kFlagZ = 1084;
}  // namespace reg

namespace words {
using namespace reg;
// Register and flag rows share this one token code, and the code column tells them apart. SIZEOF
// and TOPOF have token codes of their own, so readGeneral sends them to the expression reader and
// not to the register branch.
inline constexpr std::int32_t R = tok::kRegister;

// The count has to match the rows: a larger one still compiles and leaves rows with an empty name
// after Z, out of order. Names sort character by character, so R2R0 stands between R2 and R3.
inline constexpr std::array<AsmWordRow, 44> kRegisterWords{{
    {"A0", R, kA0, {}, {}, false, Encoder::None},       {"A1", R, kA1, {}, {}, false, Encoder::None},       {"B", R, kFlagB, {}, {}, false, Encoder::None},     {"C", R, kFlagC, {}, {}, false, Encoder::None},
    {"D", R, kFlagD, {}, {}, false, Encoder::None},     {"DCT0", R, kDCT0, {}, {}, false, Encoder::None},   {"DCT1", R, kDCT1, {}, {}, false, Encoder::None},   {"DMA0", R, kDMA0, {}, {}, false, Encoder::None},
    {"DMA1", R, kDMA1, {}, {}, false, Encoder::None},   {"DMD0", R, kDMD0, {}, {}, false, Encoder::None},   {"DMD1", R, kDMD1, {}, {}, false, Encoder::None},   {"DRA0", R, kDRA0, {}, {}, false, Encoder::None},
    {"DRA1", R, kDRA1, {}, {}, false, Encoder::None},   {"DRC0", R, kDRC0, {}, {}, false, Encoder::None},   {"DRC1", R, kDRC1, {}, {}, false, Encoder::None},   {"DSA0", R, kDSA0, {}, {}, false, Encoder::None},
    {"DSA1", R, kDSA1, {}, {}, false, Encoder::None},   {"FB", R, kFB, {}, {}, false, Encoder::None},       {"FLG", R, kFLG, {}, {}, false, Encoder::None},     {"I", R, kFlagI, {}, {}, false, Encoder::None},
    {"INTB", R, kINTB, {}, {}, false, Encoder::None},   {"IPL", R, kIPL, {}, {}, false, Encoder::None},     {"ISP", R, kISP, {}, {}, false, Encoder::None},     {"O", R, kFlagO, {}, {}, false, Encoder::None},
    {"R0", R, kR0, {}, {}, false, Encoder::None},       {"R0H", R, kR0H, {}, {}, false, Encoder::None},     {"R0L", R, kR0L, {}, {}, false, Encoder::None},     {"R1", R, kR1, {}, {}, false, Encoder::None},
    {"R1H", R, kR1H, {}, {}, false, Encoder::None},     {"R1L", R, kR1L, {}, {}, false, Encoder::None},     {"R2", R, kR2, {}, {}, false, Encoder::None},       {"R2R0", R, kR2R0, {}, {}, false, Encoder::None},
    {"R3", R, kR3, {}, {}, false, Encoder::None},       {"R3R1", R, kR3R1, {}, {}, false, Encoder::None},   {"S", R, kFlagS, {}, {}, false, Encoder::None},     {"SB", R, kSB, {}, {}, false, Encoder::None},
    {"SIZEOF", tok::kSizeof, 0, {}, {}, false, Encoder::None},                {"SP", R, kSP, {}, {}, false, Encoder::None},       {"SVF", R, kSVF, {}, {}, false, Encoder::None},
    {"SVP", R, kSVP, {}, {}, false, Encoder::None},     {"TOPOF", tok::kTopof, 0, {}, {}, false, Encoder::None},                  {"U", R, kFlagU, {}, {}, false, Encoder::None},
    {"VCT", R, kVCT, {}, {}, false, Encoder::None},     {"Z", R, kFlagZ, {}, {}, false, Encoder::None},
}};
}  // namespace words

// The operand class of a register word; 0 for IPL, which has none.
constexpr std::int32_t registerOperandClass(std::int32_t code) {
    using namespace reg;
    using namespace cls;
    switch (code) {
    case kA0: return kRegA0;
    case kA1: return kRegA1;
    case kR0H: return kRegR0H;
    case kR1H: return kRegR1H;
    // R0L, R0 and R2R0 have the same mode field, 18: for 0x8242 it is 4 << 2 | 2. Bits 9 and 10
    // tell them apart: bit 9 is set for R0L, bit 10 for R0 and neither for R2R0.
    case kR0L: return kRegR0L;
    case kR1L: return kRegR1L;
    case kR2: return kRegR2;
    case kR3: return kRegR3;
    case kR0: return kRegR0;
    case kR1: return kRegR1;
    case kR2R0: return kRegR2R0;
    case kR3R1: return kRegR3R1;
    case kINTB: return kControl + 0;
    // SP, SB and FB count as control registers when they are the operand itself. As the base of a
    // displacement they bypass this mapping, because baseClass switches on the register code.
    case kSP: return kControl + 1;
    case kSB: return kControl + 2;
    case kFB: return kControl + 3;
    case kSVP: return kControl + 4;
    case kVCT: return kControl + 5;
    // Number 6 is skipped, as are 16 and 17 further down, so a number can't be found by counting
    // the cases.
    case kISP: return kControl + 7;
    case kDCT0: return kControl + 8;
    case kDCT1: return kControl + 9;
    case kFLG: return kControl + 10;
    case kSVF: return kControl + 11;
    case kDRC0: return kControl + 12;
    case kDRC1: return kControl + 13;
    case kDMD0: return kControl + 14;
    case kDMD1: return kControl + 15;
    case kDMA0: return kControl + 18;
    case kDMA1: return kControl + 19;
    case kDRA0: return kControl + 20;
    case kDRA1: return kControl + 21;
    case kDSA0: return kControl + 22;
    case kDSA1: return kControl + 23;
    // Flag numbers follow the bit order of the flag register, from C at bit 0 to U at bit 7, not
    // the alphabet.
    case kFlagC: return kFlag + 0;
    case kFlagD: return kFlag + 1;
    case kFlagZ: return kFlag + 2;
    case kFlagS: return kFlag + 3;
    case kFlagB: return kFlag + 4;
    case kFlagO: return kFlag + 5;
    case kFlagI: return kFlag + 6;
    case kFlagU: return kFlag + 7;
    // 0 can mean "no class" because each class returned above has at least one bit set.
    default: return 0;
    }
}

}  // namespace qel::asm_::line
