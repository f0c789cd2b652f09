// Printed texts of the mnemonics, in the order of the Mnemonic enumeration.
#include "core/asm/mnemonic.h"

#include <array>
#include <cstddef>

namespace qel::asm_ {
namespace {

constexpr std::array<std::string_view, 234> kMnemonicTexts{
    "???",
    "ABS.B", "ABS.W", "ADC.B", "ADC.W", "ADCF.B", "ADCF.W", "ADD.B", "ADD.L",
    "ADD.W", "ADDX", "ADJNZ.B", "ADJNZ.W", "AND.B", "AND.W", "BAND", "BCLR",
    "BITINDEX.B", "BITINDEX.W", "BMEQ", "BMGE", "BMGEU", "BMGT", "BMGTU",
    "BMLE", "BMLEU", "BMLT", "BMLTU", "BMN", "BMNE", "BMNO", "BMO", "BMPZ",
    "BNAND", "BNOR", "BNOT", "BNTST", "BNXOR", "BOR", "BRK", "BSET", "BTST",
    "BTSTC", "BTSTS", "BXOR", "CLIP.B", "CLIP.W", "CMP.B", "CMP.L", "CMP.W",
    "CMPX", "DADC.B", "DADC.W", "DADD.B", "DADD.W", "DEC.B", "DEC.W", "DIV.B",
    "DIV.L", "DIV.W", "DIVU.B", "DIVU.L", "DIVU.W", "DIVX.B", "DIVX.L",
    "DIVX.W", "DSBB.B", "DSBB.W", "DSUB.B", "DSUB.W", "ENTER", "EXITD",
    "EXTS.B", "EXTS.W", "EXTZ", "FCLR", "FREIT", "FSET", "INC.B", "INC.W",
    "INDEXB.B", "INDEXB.W", "INDEXBD.B", "INDEXBD.W", "INDEXBS.B", "INDEXBS.W",
    "INDEXL.B", "INDEXL.W", "INDEXLD.B", "INDEXLD.W", "INDEXLS.B", "INDEXLS.W",
    "INDEXW.B", "INDEXW.W", "INDEXWD.B", "INDEXWD.W", "INDEXWS.B", "INDEXWS.W",
    "INT", "INTO", "JEQ", "JGE", "JGEU", "JGT", "JGTU", "JLE", "JLEU", "JLT",
    "JLTU", "JMP.A", "JMP.B", "JMP.S", "JMP.W", "JMPI.A", "JMPI.W", "JMPS",
    "JN", "JNE", "JNO", "JO", "JPZ", "JSR.A", "JSR.W", "JSRI.A", "JSRI.W",
    "JSRS", "LDC", "LDCTX", "LDIPL", "MAX.B", "MAX.W", "MIN.B", "MIN.W",
    "MOV.B", "MOV.L", "MOV.W", "MOVA", "MOVHH", "MOVHL", "MOVLH", "MOVLL",
    "MOVX", "MUL.B", "MUL.L", "MUL.W", "MULEX", "MULU.B", "MULU.L", "MULU.W",
    "NEG.B", "NEG.W", "NOP", "NOT.B", "NOT.W", "OR.B", "OR.W", "POP.B", "POP.W",
    "POPC", "POPM", "PUSH.B", "PUSH.L", "PUSH.W", "PUSHA", "PUSHC", "PUSHM",
    "REIT", "RMPA.B", "RMPA.W", "ROLC.B", "ROLC.W", "RORC.B", "RORC.W", "ROT.B",
    "ROT.W", "RTS", "SBB.B", "SBB.W", "SCEQ", "SCGE", "SCGEU", "SCGT", "SCGTU",
    "SCLE", "SCLEU", "SCLT", "SCLTU", "SCMPU.B", "SCMPU.W", "SCN", "SCNE",
    "SCNO", "SCO", "SCPZ", "SHA.B", "SHA.L", "SHA.W", "SHANC.L", "SHL.B",
    "SHL.L", "SHL.W", "SHLNC.L", "SIN.B", "SIN.W", "SMOVB.B", "SMOVB.W",
    "SMOVF.B", "SMOVF.W", "SMOVU.B", "SMOVU.W", "SOUT.B", "SOUT.W", "SSTR.B",
    "SSTR.W", "STC", "STCTX", "STNZ.B", "STNZ.W", "STZ.B", "STZ.W", "STZX.B",
    "STZX.W", "SUB.B", "SUB.L", "SUB.W", "SUBX", "TST.B", "TST.W", "UND",
    "WAIT", "XCHG.B", "XCHG.W", "XOR.B", "XOR.W",
};

}  // namespace

// The views point to string literals and stay valid for the whole run.
std::string_view mnemonicText(Mnemonic mnemonic) {
    const auto index = static_cast<std::size_t>(mnemonic);
    // The enumeration's byte can hold values up to 255 that have no enumerator; from 234 on they
    // get the text of Unknown instead of a read past the array.
    return index < kMnemonicTexts.size() ? kMnemonicTexts[index] : kMnemonicTexts[0];
}

}  // namespace qel::asm_
