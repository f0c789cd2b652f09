// The operations the decoder names, one per printed mnemonic (the size is
// part of the mnemonic, as the listings print it).
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::asm_ {

enum class Mnemonic : std::uint8_t {
    Unknown,  // printed "???": an encoding without a defined operation
    ABS_B, ABS_W, ADC_B, ADC_W, ADCF_B, ADCF_W, ADD_B, ADD_L, ADD_W, ADDX,
    ADJNZ_B, ADJNZ_W, AND_B, AND_W, BAND, BCLR, BITINDEX_B, BITINDEX_W, BMEQ,
    BMGE, BMGEU, BMGT, BMGTU, BMLE, BMLEU, BMLT, BMLTU, BMN, BMNE, BMNO, BMO,
    BMPZ, BNAND, BNOR, BNOT, BNTST, BNXOR, BOR, BRK, BSET, BTST, BTSTC, BTSTS,
    BXOR, CLIP_B, CLIP_W, CMP_B, CMP_L, CMP_W, CMPX, DADC_B, DADC_W, DADD_B,
    DADD_W, DEC_B, DEC_W, DIV_B, DIV_L, DIV_W, DIVU_B, DIVU_L, DIVU_W, DIVX_B,
    DIVX_L, DIVX_W, DSBB_B, DSBB_W, DSUB_B, DSUB_W, ENTER, EXITD, EXTS_B,
    EXTS_W, EXTZ, FCLR, FREIT, FSET, INC_B, INC_W, INDEXB_B, INDEXB_W,
    INDEXBD_B, INDEXBD_W, INDEXBS_B, INDEXBS_W, INDEXL_B, INDEXL_W, INDEXLD_B,
    INDEXLD_W, INDEXLS_B, INDEXLS_W, INDEXW_B, INDEXW_W, INDEXWD_B, INDEXWD_W,
    INDEXWS_B, INDEXWS_W, INT, INTO, JEQ, JGE, JGEU, JGT, JGTU, JLE, JLEU, JLT,
    JLTU, JMP_A, JMP_B, JMP_S, JMP_W, JMPI_A, JMPI_W, JMPS, JN, JNE, JNO, JO,
    JPZ, JSR_A, JSR_W, JSRI_A, JSRI_W, JSRS, LDC, LDCTX, LDIPL, MAX_B, MAX_W,
    MIN_B, MIN_W, MOV_B, MOV_L, MOV_W, MOVA, MOVHH, MOVHL, MOVLH, MOVLL, MOVX,
    MUL_B, MUL_L, MUL_W, MULEX, MULU_B, MULU_L, MULU_W, NEG_B, NEG_W, NOP,
    NOT_B, NOT_W, OR_B, OR_W, POP_B, POP_W, POPC, POPM, PUSH_B, PUSH_L, PUSH_W,
    PUSHA, PUSHC, PUSHM, REIT, RMPA_B, RMPA_W, ROLC_B, ROLC_W, RORC_B, RORC_W,
    ROT_B, ROT_W, RTS, SBB_B, SBB_W, SCEQ, SCGE, SCGEU, SCGT, SCGTU, SCLE,
    SCLEU, SCLT, SCLTU, SCMPU_B, SCMPU_W, SCN, SCNE, SCNO, SCO, SCPZ, SHA_B,
    SHA_L, SHA_W, SHANC_L, SHL_B, SHL_L, SHL_W, SHLNC_L, SIN_B, SIN_W, SMOVB_B,
    SMOVB_W, SMOVF_B, SMOVF_W, SMOVU_B, SMOVU_W, SOUT_B, SOUT_W, SSTR_B, SSTR_W,
    STC, STCTX, STNZ_B, STNZ_W, STZ_B, STZ_W, STZX_B, STZX_W, SUB_B, SUB_L,
    SUB_W, SUBX, TST_B, TST_W, UND, WAIT, XCHG_B, XCHG_W, XOR_B, XOR_W,
};

// The text of a mnemonic as the listings print it ("MOV.B"; "???" for Unknown).
std::string_view mnemonicText(Mnemonic mnemonic);

}  // namespace qel::asm_
