// The directives, sorted by name without their leading dot. Only the data,
// block and floating directives (class 1200), .EQU and .BTEQU mean anything
// to a single line; the rest are known so that they are refused by name.
#pragma once

#include "core/asm/assembler/mnemonic_words.h"
#include "core/asm/assembler/word_row.h"

#include <array>

namespace qel::asm_::line {

namespace dir {
inline constexpr std::int32_t kBTEQU = 1118, kEQU = 1128;
// A debugging directive that no row names.
inline constexpr std::int32_t kUnknownDebugging = 1722;
}  // namespace dir

namespace words {
inline constexpr std::int32_t D = tok::kDirective;
inline constexpr std::int32_t G = tok::kDebugDirective;

inline constexpr std::array<AsmWordRow, 42> kDirectiveWords{{
    {"ADDR", I, op::kADDR, {}, {}, false, Encoder::Data},
    {"ALIGN", D, 1104, {}, {}, false, Encoder::None},
    {"BLKA", I, op::kBLKA, {}, {}, false, Encoder::Block},
    {"BLKB", I, op::kBLKB, {}, {}, false, Encoder::Block},
    {"BLKD", I, op::kBLKD, {}, {}, false, Encoder::Block},
    {"BLKF", I, op::kBLKF, {}, {}, false, Encoder::Block},
    {"BLKL", I, op::kBLKL, {}, {}, false, Encoder::Block},
    {"BLKW", I, op::kBLKW, {}, {}, false, Encoder::Block},
    {"BTEQU", D, dir::kBTEQU, {}, {}, false, Encoder::None},
    {"BTGLB", D, 1120, {}, {}, false, Encoder::None},
    {"BYTE", I, op::kBYTE, {}, {}, false, Encoder::Data},
    {"COMM", D, 1124, {}, {}, false, Encoder::None},
    {"DOUBLE", I, op::kDOUBLE, {}, {}, false, Encoder::Floating},
    {"END", D, 1126, {}, {}, false, Encoder::None},
    {"EQU", D, dir::kEQU, {}, {}, false, Encoder::None},
    {"FB", D, 1132, {}, {}, false, Encoder::None},
    {"FBSYM", D, 1134, {}, {}, false, Encoder::None},
    {"FLOAT", I, op::kFLOAT, {}, {}, false, Encoder::Floating},
    {"FORM", D, 1138, {}, {}, false, Encoder::None},
    {"GLB", D, 1140, {}, {}, false, Encoder::None},
    {"LWORD", I, op::kLWORD, {}, {}, false, Encoder::Data},
    {"OPTJ", D, 1144, {}, {}, false, Encoder::None},
    {"ORG", D, 1146, {}, {}, false, Encoder::None},
    {"PAGE", D, 1148, {}, {}, false, Encoder::None},
    {"SB", D, 1150, {}, {}, false, Encoder::None},
    {"SBBIT", D, 1162, {}, {}, false, Encoder::None},
    {"SBSYM", D, 1152, {}, {}, false, Encoder::None},
    {"SECTION", D, 1154, {}, {}, false, Encoder::None},
    {"SJMP", D, 1164, {}, {}, false, Encoder::None},
    {"VER", D, 1156, {}, {}, false, Encoder::None},
    {"WORD", I, op::kWORD, {}, {}, false, Encoder::Data},
    {"_BLOCK", G, 1704, {}, {}, false, Encoder::None},
    {"_EBLOCK", G, 1706, {}, {}, false, Encoder::None},
    {"_EFUNC", G, 1708, {}, {}, false, Encoder::None},
    {"_ERROR", G, 1720, {}, {}, false, Encoder::None},
    {"_FILE", G, 1712, {}, {}, false, Encoder::None},
    {"_FUNC", G, 1710, {}, {}, false, Encoder::None},
    {"_LANG", D, 1160, {}, {}, false, Encoder::None},
    {"_LINE", G, 1714, {}, {}, false, Encoder::None},
    {"_LTYPE", G, 1702, {}, {}, false, Encoder::None},
    {"_TYPE", G, 1716, {}, {}, false, Encoder::None},
    {"_VAR", G, 1718, {}, {}, false, Encoder::None},
}};

// Stands for a debugging directive that the table does not hold.
inline constexpr AsmWordRow kUnknownDebuggingRow{"", G, dir::kUnknownDebugging, {}, {}, false, Encoder::None};
}  // namespace words

}  // namespace qel::asm_::line
