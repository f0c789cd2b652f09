// The opcode templates of every instruction, in the order its encoder reads
// them; kNoForm (written X) marks a form the instruction does not have.
#pragma once

#include "core/asm/assembler/word_row.h"

#include <array>

namespace qel::asm_::line::tpl {

// Holds the opcode numbers that instructions are assembled from, as one constant array per
// instruction. Nothing is computed here: an AsmWordRow can view such an array through its
// templates span, and the encoder picks elements by position, so moving a value by one place turns
// it into another form. Instructions that are encoded alike share one layout and mark their gaps
// with X. Values up to 0xFF are single bytes, larger ones 16-bit words.
inline constexpr OpcodeTemplate X = kNoForm;
// An initializer with too few values still compiles and fills the rest with 0, which is the real
// opcode of kBRK and not kNoForm, so a gap has to be written out as X. Too many values fail to
// compile.
template <std::size_t N>
using T = std::array<OpcodeTemplate, N>;

// Move: base index + 5 for size L.
inline constexpr T<30> kMOV{0x800B, 0x00, 0x08, 0x4E, X,    0x8103, X,      0x48,   X,    X,
                            0x902F, 0x04, 0x9C, 0xF020, 0x02, 0xB031, 0xB011, 0xBC, X,    X,
                            0xB00F, X,    X,    X,      X,    0xA00F, X,      X,      X,    X};
// ADD, CMP and SUB share these 18 places, so a form sits at the same index in all three: index 6
// holds 0x802E, 0x902E and 0x803E. A place added for one has to be added to the others.
inline constexpr T<18> kADD{0x8008, X,      X,    0x8102, X, X, 0x802E, 0xE030, 0x06,
                            0x8031, 0xF030, 0x8C, X,      X, 0x8011, 0xB613, 0x42, 0xB603};
inline constexpr T<18> kCMP{0x8006, X, 0x40, 0x8101, X, X, 0x902E, 0xE010, 0x46,
                            0xA031, X, X,    X,      X, 0xA011, X, X, X};
inline constexpr T<18> kSUB{0x800A, X, X, 0x8100, X, X, 0x803E, X, 0x0E,
                            0x9031, X, X, X,      X, 0x9011, X, X, X};

// The second element repeats a value of the main table: 0x8011 is also kADD[14], 0x9011 kSUB[14],
// 0xA011 kCMP[14] and 0xB011 kMOV[16]. Keep both places equal.
inline constexpr T<2> kADDX{0x8002, 0x8011};
inline constexpr T<2> kCMPX{X, 0xA011};
inline constexpr T<2> kMOVX{X, 0xB011};
inline constexpr T<2> kSUBX{0x8000, 0x9011};

inline constexpr T<4> kAND{0x800D, X, 0x803F, 0x4C};
inline constexpr T<4> kOR{0x8005, X, 0x802F, 0x44};
// The 0x01 at index 1, where AND and OR have X, is the prefix. It matters because 0x8009 is also
// the first opcode of kXOR.
inline constexpr T<4> kTST{0x8009, 0x01, 0x903E, 0x0C};

// In this group the prefix comes first, then two opcodes. Unprefixed instructions use the same
// numbers, so the prefix alone tells them apart: 0x800D and 0x803F mean MAX after 01H and AND
// without it.
inline constexpr T<3> kADC{0x01, 0x8004, 0x802E};
inline constexpr T<3> kSBB{0x01, 0x8006, 0x902E};
inline constexpr T<3> kDADC{0x01, 0x8008, 0x800E};
inline constexpr T<3> kDADD{0x01, 0x8000, 0x801E};
inline constexpr T<3> kDSUB{0x01, 0x8002, 0x901E};
inline constexpr T<3> kDSBB{0x01, 0x800A, 0x900E};
inline constexpr T<3> kMIN{0x01, 0x800C, 0x802F};
inline constexpr T<3> kMAX{0x01, 0x800D, 0x803F};
inline constexpr T<3> kCLIP{0x01, 0x8001, 0x803E};
inline constexpr T<3> kEXTZ{0x01, 0x800B, X};

inline constexpr T<4> kMUL{0x800C, 0x801F, 0x01, 0x811F};
inline constexpr T<4> kMULU{0x8004, 0x800F, 0x01, 0x810F};
inline constexpr T<2> kXOR{0x8009, 0x900E};
inline constexpr T<2> kXCHG{0xD008, X};

inline constexpr T<4> kDIV{0x801E, 0xB043, 0x01, 0xA11F};
inline constexpr T<4> kDIVU{0x800E, 0xB003, 0x01, 0xA10F};
inline constexpr T<4> kDIVX{0x901E, 0xB243, 0x01, 0xA12F};

inline constexpr T<1> kABS{0xA01F};
inline constexpr T<1> kADCF{0xB01E};
inline constexpr T<1> kNEG{0xA02F};
inline constexpr T<1> kNOT{0xA01E};
inline constexpr T<1> kPOP{0xB02F};
inline constexpr T<1> kROLC{0xB02E};
inline constexpr T<1> kRORC{0xA02E};
inline constexpr T<1> kMULEX{0xC13E};
inline constexpr T<1> kBITINDEX{0xC02E};
inline constexpr T<1> kINDEXB{0x8003};
inline constexpr T<1> kINDEXBD{0xA003};
inline constexpr T<1> kINDEXBS{0xC003};
inline constexpr T<1> kINDEXW{0x8023};
inline constexpr T<1> kINDEXWD{0xA023};
inline constexpr T<1> kINDEXWS{0xC023};
inline constexpr T<1> kINDEXL{0x9023};
inline constexpr T<1> kINDEXLD{0xB023};
inline constexpr T<1> kINDEXLS{0x9003};
inline constexpr T<1> kINC{0xA00E};
inline constexpr T<1> kDEC{0xB00E};

inline constexpr T<4> kPUSH{0xC00E, 0xA001, 0xAE, 0xB653};
inline constexpr T<1> kPUSHA{0xB001};
inline constexpr T<1> kMOVA{0xD118};

// Store on condition, by the condition's opcode.
inline constexpr T<1> kSCLTU{0xD130};
// The low hex digit is a condition number, and adding 8 gives the opposite condition: LEU is 1 and
// GTU is 9, NE is 2 and EQ is 0xA. Numbers 7 and 0xF have no entry.
inline constexpr T<1> kSCLEU{0xD131};
inline constexpr T<1> kSCNE{0xD132};
inline constexpr T<1> kSCPZ{0xD133};
inline constexpr T<1> kSCNO{0xD134};
inline constexpr T<1> kSCGT{0xD135};
inline constexpr T<1> kSCGE{0xD136};
inline constexpr T<1> kSCC{0xD138};
inline constexpr T<1> kSCGTU{0xD139};
inline constexpr T<1> kSCEQ{0xD13A};
inline constexpr T<1> kSCN{0xD13B};
inline constexpr T<1> kSCO{0xD13C};
inline constexpr T<1> kSCLE{0xD13D};
inline constexpr T<1> kSCLT{0xD13E};

inline constexpr T<1> kSTZ{0x900F};
inline constexpr T<1> kSTNZ{0x901F};
inline constexpr T<1> kSTZX{0x903F};

// ROT keeps X at indexes 1 and 3 to match SHA and SHL. Dropping them would move 0xE020 from index
// 2 to index 1, where SHA and SHL have 0xC011 and 0xC001.
inline constexpr T<4> kROT{0xA03F, X, 0xE020, X};
inline constexpr T<4> kSHA{0xB03E, 0xC011, 0xF000, 0xA021};
inline constexpr T<4> kSHL{0xA03E, 0xC001, 0xE000, 0x9021};
inline constexpr T<1> kSHANC{0xC021};
inline constexpr T<1> kSHLNC{0x8021};
inline constexpr T<3> kEXTS{0xC01E, 0x01, 0x8007};

inline constexpr T<3> kMOVHH{0x01, 0xB03E, 0xA03E};
inline constexpr T<3> kMOVHL{0x01, 0xB01E, 0xA01E};
inline constexpr T<3> kMOVLH{0x01, 0xB02E, 0xA02E};
inline constexpr T<3> kMOVLL{0x01, 0xB00E, 0xA00E};

inline constexpr T<8> kLDC{0xD100, 0x01, 0xD108, 0xD100, 0xD528, 0x01, 0xD5A8, 0xD568};
inline constexpr T<4> kSTC{0xD110, 0x01, 0xD118, 0xD110};
inline constexpr T<2> kPUSHC{0xD128, 0xD1A8};
inline constexpr T<2> kPOPC{0xD328, 0xD3A8};
inline constexpr T<1> kPUSHM{0x8F};
inline constexpr T<1> kPOPM{0x8E};
inline constexpr T<1> kFSET{0xD1E8};
inline constexpr T<1> kFCLR{0xD3E8};
inline constexpr T<1> kLDCTX{0xB6C3};
inline constexpr T<1> kSTCTX{0xB6D3};
inline constexpr T<1> kENTER{0xEC};
inline constexpr T<1> kINT{0xBE};
inline constexpr T<1> kLDIPL{0xD5E8};

// Bit instructions: the prefixed group puts 01H before T1.
inline constexpr T<2> kBAND{0x01, 0xD008};
// Without the prefix this word is BNOT's 0xD018. BNOR and BCLR, BNXOR and BSET, BOR and BTSTC,
// BXOR and BTSTS, and BNTST and BTST share a word in the same way.
inline constexpr T<2> kBNAND{0x01, 0xD018};
inline constexpr T<2> kBNOR{0x01, 0xD030};
inline constexpr T<2> kBNTST{0x01, 0xD000};
inline constexpr T<2> kBNXOR{0x01, 0xD038};
inline constexpr T<2> kBOR{0x01, 0xD020};
inline constexpr T<2> kBXOR{0x01, 0xD028};
inline constexpr T<1> kBCLR{0xD030};
inline constexpr T<1> kBSET{0xD038};
inline constexpr T<1> kBNOT{0xD018};
inline constexpr T<4> kBTST{0xD000, X, 0x0A, X};
inline constexpr T<1> kBTSTC{0xD020};
inline constexpr T<1> kBTSTS{0xD028};
// Conditional bit moves: T0, the condition byte, no T2, the carry form.
inline constexpr T<4> kBMLTU{0xD010, 0x00, X, 0xD928};
// The 0x01 here is the condition number, not the prefix. The carry form spreads that number over
// 0xD928: its low three bits stay in place and bit 3 moves to bit 6. For LE, number 0x0D, that
// gives 0xD928 + 0x40 + 5 = 0xD96D.
inline constexpr T<4> kBMLEU{0xD010, 0x01, X, 0xD929};
inline constexpr T<4> kBMNE{0xD010, 0x02, X, 0xD92A};
inline constexpr T<4> kBMPZ{0xD010, 0x03, X, 0xD92B};
inline constexpr T<4> kBMNO{0xD010, 0x04, X, 0xD92C};
inline constexpr T<4> kBMGT{0xD010, 0x05, X, 0xD92D};
inline constexpr T<4> kBMGE{0xD010, 0x06, X, 0xD92E};
inline constexpr T<4> kBMC{0xD010, 0x08, X, 0xD968};
inline constexpr T<4> kBMGTU{0xD010, 0x09, X, 0xD969};
inline constexpr T<4> kBMEQ{0xD010, 0x0A, X, 0xD96A};
inline constexpr T<4> kBMN{0xD010, 0x0B, X, 0xD96B};
inline constexpr T<4> kBMO{0xD010, 0x0C, X, 0xD96C};
inline constexpr T<4> kBMLE{0xD010, 0x0D, X, 0xD96D};
inline constexpr T<4> kBMLT{0xD010, 0x0E, X, 0xD96E};

inline constexpr T<1> kBRK{0x00};
inline constexpr T<1> kBRK2{0x08};
inline constexpr T<1> kEXITD{0xFC};
inline constexpr T<1> kFREIT{0x9F};
inline constexpr T<1> kINDIR{0x49};
inline constexpr T<1> kINDIRD{0x09};
inline constexpr T<1> kINDIRS{0x41};
inline constexpr T<1> kINTO{0xBF};
inline constexpr T<1> kNOP{0xDE};
inline constexpr T<1> kREIT{0x9E};
inline constexpr T<1> kRTS{0xDF};
inline constexpr T<1> kUND{0xFF};
inline constexpr T<1> kWAIT{0xB203};
inline constexpr T<1> kRMPA{0xB843};
inline constexpr T<1> kSCMPU{0xB8C3};
inline constexpr T<1> kSIN{0xB283};
inline constexpr T<1> kSMOVB{0xB683};
inline constexpr T<1> kSMOVF{0xB083};
inline constexpr T<1> kSMOVU{0xB883};
inline constexpr T<1> kSOUT{0xB483};
inline constexpr T<1> kSSTR{0xB803};

// Relative jumps: T0 the short or condition opcode, T1 the opposite
// condition (0 for JMP and JSR), T2 8-bit, T3 16-bit, T4 absolute.
inline constexpr T<5> kJMP{0x4A, 0x00, 0xBB, 0xCE, 0xCC};
inline constexpr T<5> kJSR{0xCF, 0x00, X, 0xCF, 0xCD};
// The two opcodes differ just in bit 6, so the opposite condition is T0 with 0x40 flipped, as in
// 0x8A and 0xCA. The opposite jump, JC, lists the same pair swapped.
inline constexpr T<2> kJLTU{0x8A, 0xCA};
inline constexpr T<2> kJLEU{0x8B, 0xCB};
inline constexpr T<2> kJNE{0x9A, 0xDA};
inline constexpr T<2> kJPZ{0x9B, 0xDB};
inline constexpr T<2> kJNO{0xAA, 0xEA};
inline constexpr T<2> kJGT{0xAB, 0xEB};
inline constexpr T<2> kJGE{0xBA, 0xFA};
inline constexpr T<2> kJC{0xCA, 0x8A};
inline constexpr T<2> kJGTU{0xCB, 0x8B};
inline constexpr T<2> kJEQ{0xDA, 0x9A};
inline constexpr T<2> kJN{0xDB, 0x9B};
inline constexpr T<2> kJO{0xEA, 0xAA};
inline constexpr T<2> kJLE{0xEB, 0xAB};
inline constexpr T<2> kJLT{0xFA, 0xBA};

inline constexpr T<2> kJMPI{0xC10F, 0x8001};
inline constexpr T<2> kJSRI{0xC11F, 0x9001};
inline constexpr T<1> kJMPS{0xDC};
inline constexpr T<1> kJSRS{0xDD};
inline constexpr T<1> kADJNZ{0xF010};

}  // namespace qel::asm_::line::tpl
