// Mnemonic tables of the instruction groups, indexed by the operation index;
// the second table of a pair serves size bit 1. Unknown marks an index with no
// operation (whether it is undefined or prints "???" is the group's rule).
#pragma once

#include "core/asm/mnemonic.h"

#include <array>

namespace qel::asm_::detail {

using MnemonicRow = std::array<Mnemonic, 32>;

// Pick the row with the size bit, then the operation index: bySize[1][9] of group 36 is TST_W.
// Every row has 32 slots, so entries after the last one written hold the zero value of Mnemonic.
struct GroupMnemonics {
    MnemonicRow bySize[2];
};

namespace tables {
using enum Mnemonic;
// Holds a place in a row. Leaving out a hole instead of writing U would move each later mnemonic
// down by one index.
inline constexpr Mnemonic U = Unknown;

// Indices 3, 5, 6 and 7 (MOV_L, BTST, ADD_L, JMP_S) repeat in both rows because the size bit does
// not change their mnemonic.
inline constexpr GroupMnemonics kGroup36{{
    {MOV_B, MOV_B, CMP_B, MOV_L, MOV_B, BTST, ADD_L, JMP_S, MOV_B, TST_B, OR_B, AND_B, ADD_B,
     SUB_B, CMP_B, MOV_B},
    {MOV_W, MOV_W, CMP_W, MOV_L, MOV_W, BTST, ADD_L, JMP_S, MOV_W, TST_W, OR_W, AND_W, ADD_W,
     SUB_W, CMP_W, MOV_W},
}};

// Entries eight apart are opposite conditions: index 2 is JNE and index 10 is JEQ. Index 7 is the
// unconditional JMP_B, so its partner at 15 is empty.
inline constexpr MnemonicRow kGroup37{JLTU, JLEU, JNE, JPZ, JNO, JGT, JGE, JMP_B,
                                      JGEU, JGTU, JEQ, JN,  JO,  JLE, JLT, U};

// Indices 0 to 7 hold equal neighbours, such as ADD_L at 0 and 1. The mnemonic alone therefore
// does not tell the forms apart; the index does.
inline constexpr MnemonicRow kGroup38{ADD_L, ADD_L, MOV_W, MOV_W, ADD_L, ADD_L, MOV_L, MOV_L,
                                      JMP_A, JSR_A, JMPS,  JSRS,  ENTER, U,     EXITD, U};

// UND at index 15 is a real instruction and not a hole like 12 to 14.
inline constexpr MnemonicRow kGroup39{POPM,  PUSHM, REIT, FREIT, PUSH_B, PUSH_W, INT, INTO,
                                      JMP_W, JSR_W, NOP,  RTS,   U,      U,      U,   UND};

// SUBX and ADDX sit at 16 and 17, beyond what a 4-bit index reaches, so a row of 16 would be too
// short.
inline constexpr GroupMnemonics kGroup40{{
    {SUB_L, ADD_B, MULU_B, MUL_B, ADD_L, SUB_B, CMP_B, U, CMP_L, XOR_B, OR_B, AND_B, MOV_L,
     MOV_B, U, U, SUBX, ADDX},
    {SUB_L, ADD_W, MULU_W, MUL_W, ADD_L, SUB_W, CMP_W, U, CMP_L, XOR_W, OR_W, AND_W, MOV_L,
     MOV_W, U, U, SUBX, ADDX},
}};

// Index 7 exists for size 0 only: ADD_L there, a hole in the row for size 1.
inline constexpr GroupMnemonics kGroup41{{
    {SHL_B, CMP_B, ROT_B, ADD_B, SHA_B, ADJNZ_B, MOV_B, ADD_L},
    {SHL_W, CMP_W, ROT_W, ADD_W, SHA_W, ADJNZ_W, MOV_W, U},
}};

// Indices 8, 14 and 15 take their mnemonic from a condition.
inline constexpr MnemonicRow kGroup42{BTST, XCHG_B, BTSTC, BTSTS, LDC,  XCHG_W, U,   U,
                                      U,    BNOT,   BCLR,  BSET,  STC,  MOVA,   U,   U};

// Indices 16 and 17 take their mnemonic from a condition.
inline constexpr MnemonicRow kGroup43{PUSHC, U,   PUSHC, FSET, POPC, U, POPC, FCLR,
                                      LDC,   LDC, LDC,   LDIPL, U,   U, U,    U};

inline constexpr GroupMnemonics kGroup44{{
    {DIVU_B, DIV_B, ADD_B, SUB_B, XOR_B, DIVX_B, CMP_B, TST_B, MULU_B, MUL_B, OR_B, AND_B, STZ_B,
     STNZ_B, MOV_B, STZX_B},
    {DIVU_W, DIV_W, ADD_W, SUB_W, XOR_W, DIVX_W, CMP_W, TST_W, MULU_W, MUL_W, OR_W, AND_W, STZ_W,
     STNZ_W, MOV_W, STZX_W},
}};

// MOV stands at both 8 and 12; these are separate operation indices that share a mnemonic.
inline constexpr GroupMnemonics kGroup45{{
    {INC_B, NOT_B, RORC_B, SHL_B, DEC_B, ADCF_B, ROLC_B, SHA_B, MOV_B, ABS_B, NEG_B, ROT_B, MOV_B,
     U, POP_B, U},
    {INC_W, NOT_W, RORC_W, SHL_W, DEC_W, ADCF_W, ROLC_W, SHA_W, MOV_W, ABS_W, NEG_W, ROT_W, MOV_W,
     U, POP_W, U},
}};

// From index 3 on the rows are equal, so the size bit makes no difference to MULEX, JMPI_W and
// JSRI_W.
inline constexpr GroupMnemonics kGroup46{{
    {PUSH_B, EXTS_B, BITINDEX_B, MULEX, JMPI_W, JSRI_W},
    {PUSH_W, EXTS_W, BITINDEX_W, MULEX, JMPI_W, JSRI_W},
}};

// SHL_L appears at 6 and 16, SHA_L at 10 and 17. Twenty entries are written, the last being a hole
// at 19.
inline constexpr MnemonicRow kGroup47{JMPI_A, ADDX,  SHLNC_L, ADD_L, JSRI_A, SUBX,  SHL_L,
                                      SUB_L,  PUSH_L, CMPX,  SHA_L, CMP_L,  PUSHA, MOVX,
                                      U,      MOV_L, SHL_L,  SHA_L, SHANC_L, U};

inline constexpr GroupMnemonics kGroup48{{
    {INDEXB_B, INDEXW_B, INDEXLS_B, INDEXL_B, INDEXBD_B, INDEXWD_B, U, INDEXLD_B, INDEXBS_B,
     INDEXWS_B},
    {INDEXB_W, INDEXW_W, INDEXLS_W, INDEXL_W, INDEXBD_W, INDEXWD_W, U, INDEXLD_W, INDEXBS_W,
     INDEXWS_W},
}};

// The rows run to index 20 (STCTX). The holes at 3, 7, 8, 9 and 11 are the same for both sizes.
inline constexpr GroupMnemonics kGroup49{{
    {DIVU_B, DIV_B, SMOVF_B, U, WAIT, DIVX_B, SIN_B, U, U, U, SOUT_B, U, ADD_L, PUSH_L, SMOVB_B,
     LDCTX, SSTR_B, RMPA_B, SMOVU_B, SCMPU_B, STCTX},
    {DIVU_W, DIV_W, SMOVF_W, U, WAIT, DIVX_W, SIN_W, U, U, U, SOUT_W, U, ADD_L, PUSH_L, SMOVB_W,
     LDCTX, SSTR_W, RMPA_W, SMOVU_W, SCMPU_W, STCTX},
}};

inline constexpr GroupMnemonics kGroup50{{
    {DADD_B, DADC_B, ADC_B, MIN_B, DSUB_B, DSBB_B, SBB_B, U, U, TST_B, U, MAX_B, U, EXTZ, EXTS_B,
     U},
    {DADD_W, DADC_W, ADC_W, MIN_W, DSUB_W, DSBB_W, SBB_W, U, U, TST_W, U, MAX_W, U, EXTZ, EXTS_W,
     U},
}};

// Adding 8 to indices 1, 2 and 3 gives the negated form, BAND at 1 against BNAND at 9, and turns
// the LDC at 4 and 5 into STC.
inline constexpr MnemonicRow kGroup51{BNTST, BAND, BOR,  BXOR,  LDC, LDC, U, U,
                                      U,     BNAND, BNOR, BNXOR, STC, STC, U, U};

// Close to group 50 but not interchangeable with it: DADC and DADD change places, as do DSBB and
// DSUB, and index 3 is CLIP here but MIN there.
inline constexpr GroupMnemonics kGroup52{{
    {DADC_B, DADD_B, ADC_B, CLIP_B, DSBB_B, DSUB_B, SBB_B, U, MULU_L, MUL_L, MIN_B, MAX_B},
    {DADC_W, DADD_W, ADC_W, CLIP_W, DSBB_W, DSUB_W, SBB_W, U, MULU_L, MUL_L, MIN_W, MAX_W},
}};

// Indices 4 to 7 repeat the four moves of 0 to 3.
inline constexpr MnemonicRow kGroup53{MOVLL, MOVHL, MOVLH, MOVHH, MOVLL, MOVHL,
                                      MOVLH, MOVHH, DIVU_L, DIV_L, DIVX_L};

// Conditions 0-15 (7 and 15 have none): bit-move and store-condition forms.
inline constexpr std::array<Mnemonic, 16> kBitMoveByCondition{
    BMLTU, BMLEU, BMNE, BMPZ, BMNO, BMGT, BMGE, U, BMGEU, BMGTU, BMEQ, BMN, BMO, BMLE, BMLT, U};
// Must keep the condition order of kBitMoveByCondition, so that one condition number serves both:
// 10 is BMEQ there and SCEQ here.
inline constexpr std::array<Mnemonic, 16> kStoreByCondition{
    SCLTU, SCLEU, SCNE, SCPZ, SCNO, SCGT, SCGE, U, SCGEU, SCGTU, SCEQ, SCN, SCO, SCLE, SCLT, U};
}  // namespace tables

}  // namespace qel::asm_::detail
