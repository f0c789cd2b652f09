// Words the assembler-level expression language and the line assembler
// already give a meaning, so the user cannot define them as names.
#pragma once

#include <array>
#include <string_view>

namespace qel::core::reserved {

// Reserved in any letter case.
inline constexpr std::array<std::string_view, 170> kMnemonics = {
    "ABS", "ADC", "ADCF", "ADD", "ADDX", "ADJNZ", "AND", "BAND", "BCLR", "BITINDEX", "BMC",
    "BMEQ", "BMGE", "BMGEU", "BMGT", "BMGTU", "BMLE", "BMLEU", "BMLT", "BMLTU", "BMN", "BMNC",
    "BMNE", "BMNO", "BMNZ", "BMO", "BMPZ", "BMZ", "BNAND", "BNOR", "BNOT", "BNTST", "BNXOR",
    "BOR", "BRK", "BRK2", "BSET", "BTST", "BTSTC", "BTSTS", "BXOR", "CLIP", "CMP", "CMPX",
    "DADC", "DADD", "DEC", "DIV", "DIVU", "DIVX", "DSBB", "DSUB", "EXTS", "ENTER", "EXITD",
    "EXTZ", "FCLR", "FREIT", "FSET", "INC", "INDEXB", "INDEXBD", "INDEXBS", "INDEXL", "INDEXLD",
    "INDEXLS", "INDEXW", "INDEXWD", "INDEXWS", "INDIR", "INDIRD", "INDIRS", "INT", "INTO", "JC",
    "JEQ", "JGE", "JGEU", "JGT", "JGTU", "JLE", "JLEU", "JLT", "JLTU", "JMP", "JMPI", "JMPS",
    "JN", "JNC", "JNE", "JNO", "JNZ", "JO", "JPZ", "JSR", "JSRI", "JSRS", "JZ", "LDC", "LDCTX",
    "LDIPL", "MAX", "MIN", "MOV", "MOVA", "MOVHH", "MOVHL", "MOVLH", "MOVLL", "MOVX", "MUL",
    "MULU", "MULEX", "NEG", "NOT", "NOP", "OR", "POP", "POPC", "POPM", "PUSH", "PUSHA", "PUSHC",
    "PUSHM", "REIT", "RMPA", "ROLC", "RORC", "ROT", "RTS", "SBB", "SCC", "SCEQ", "SCGE",
    "SCGEU", "SCGT", "SCGTU", "SCLE", "SCLEU", "SCLT", "SCLTU", "SCMPU", "SCN", "SCNC", "SCNE",
    "SCNO", "SCNZ", "SCO", "SCPZ", "SCZ", "SHA", "SHL", "SIN", "SMOVB", "SMOVF", "SMOVU",
    "SOUT", "STNZ", "SSTR", "STC", "STCTX", "STZ", "STZX", "SUB", "SUBX", "TST", "UND", "WAIT",
    "XCHG", "XOR"};

// Reserved in any letter case.
inline constexpr std::array<std::string_view, 22> kRegisters = {
    "A0", "A1", "B", "C", "D", "FB", "FLG", "I", "O", "R0", "R0H", "R0L", "R1", "R1H", "R1L",
    "R2", "R2R0", "R3", "R3R1", "S", "SB", "Z"};

// Reserved only exactly as written.
inline constexpr std::array<std::string_view, 6> kTypeWords = {
    "char", "short", "int", "unsigned char", "unsigned short", "unsigned int"};

// Added to the exact part, so "EQ" is reserved while "eq" stays free. "Z", "C" and "O" also stand
// in kRegisters, whose part ignores case and is searched first, so "z" is reserved all the same.
// The array size is written out and must follow the list: a word too many does not compile, but a
// word too few leaves an empty view at the end, which fill would hand to add like a real word.
inline constexpr std::array<std::string_view, 18> kConditions = {
    "EQ", "Z", "NE", "NZ", "PZ", "MI", "GEU", "C", "GTU", "LEU", "LTU", "NC", "GE", "GT", "LE",
    "LT", "O", "NO"};

// The leading dots belong to the word and letter case counts: ".IF" is reserved, but "IF" and
// ".if" are not. Where a bare form is reserved as well, another table does it, as "FB" in
// kRegisters beside ".FB" here. The words need no particular order, since fill sorts an index over
// them after adding them. As with the conditions, the size has to change together with the list.
inline constexpr std::array<std::string_view, 58> kDirectives = {
    ".ADDR", ".ALIGN", ".BLKA", ".BLKB", ".BLKD", ".BLKF", ".BLKL", ".BLKW", ".BTGLB", ".BTEQU",
    ".BYTE", ".COMM", ".DOUBLE", ".END", ".EQU", ".FB", ".FBSYM", ".FLOAT", ".FORM", ".GLB",
    ".DWORD", ".OPTJ", ".ORG", ".PAGE", ".SB", ".SBSYM", ".SECTION", ".VER", ".WORD", "._TYPE",
    "._VAR", "._FILE", "._INCLUDE", "._FUNC", "._EFUNC", "._BLOCK", "._EBLOCK", "._LTYPE",
    "._LINE", "._LANG", ".INCLUDE", ".IF", ".ELIF", ".ELSE", ".ENDIF", ".ASSERT", "..FILE",
    ".MACRO", ".ENDM", ".LOCAL", ".EXITM", ".MREPEAT", ".ENDR", "..MACPARA", "..MACREP", ".LEN",
    ".INSTR", ".SUBSTR"};

// Characters that make a text an expression rather than a name.
inline constexpr std::string_view kOperatorChars = "+-*/%=<>!&?;:|^~.,(){}[]";

}  // namespace qel::core::reserved
