// Which instruction group an opcode belongs to.
#include "core/asm/decoder_context.h"

namespace qel::asm_::detail {
namespace {

// The order of the tests matters: high nibble D of the second byte wins whatever the third byte
// holds, and group 50 takes what is left. With a third byte ending in E, second byte A2h gives 53
// and A3h gives 0, undefined.
int threeByteGroup(int b2hi, int b2lo, int b3lo) {
    if (b2hi == 0xD) return 51;
    if ((b2hi == 0x8 && (b3lo == 0xE || b3lo == 0xF)) || (b2hi == 0x9 && b3lo == 0xE)) return 52;
    if ((b2hi == 0xA || b2hi == 0xB) && b3lo == 0xE) return (b2lo % 2 == 0) ? 53 : 0;
    if (b2hi == 0xA && b3lo == 0xF) return 53;
    return 50;
}

// B1 high nibble 8 to C: the second byte's low nibble picks the group;
// `tail` is the group of second bytes ending in E or F (44, 45 or 46).
int twoByteGroup(int hi, int lo, int b2hi, int b2lo, int tail) {
    const bool even = lo % 2 == 0;
    if (hi == 0xC) {
        if (even) {
            if (b2lo == 0x7 || b2lo == 0xF) return 0;
            if (b2lo == 0xE) return tail;
        } else {
            if (b2lo == 0x7) return 0;
            return b2lo < 0xE ? 40 : tail;
        }
    } else if (hi == 0xB) {
        if (!even) return b2lo < 0xE ? 40 : tail;
        if (b2lo == 0x7) return 0;
        if (b2lo == 0xE || b2lo == 0xF) return tail;
        if (b2lo == 0x3) {
            // In both branches bit 1 of the second byte's high nibble decides: 13h has it clear
            // and gives 49, 23h has it set and gives 48.
            if (lo != 0x8) {
                switch (b2hi) {
                case 0x0: case 0x1: case 0x4: case 0x5: case 0x8: case 0x9: case 0xC: case 0xD:
                    return 49;
                default:
                    return 48;
                }
            }
            return (b2hi & 0x2) ? 48 : 49;
        }
    } else {
        if (b2lo == 0x7) return 0;
        if (!even) return b2lo < 0xE ? 40 : tail;
        if (b2lo == 0xE || b2lo == 0xF) return tail;
        if (b2lo == 0x3) return 48;
    }
    // Odd low nibbles have all returned by now, and a second byte ending in 3 gets this far only
    // when the first byte's high nibble is C.
    if (even && b2lo == 0x1) return 47;
    if (even && b2lo == 0x3) return 48;
    return 40;
}

}  // namespace

int classifyGroup(const Opcode& opcode) {
    const int hi = opcode.b1 >> 4;
    const int lo = opcode.b1 & 0xF;
    const int b2hi = opcode.b2 >> 4;
    const int b2lo = opcode.b2 & 0xF;
    // First bytes of 80h and above that end in A to F leave here, so the switch below sees only
    // low nibbles 0 to 9 for them.
    if (hi >= 0x8) {
        if (lo == 0xA || lo == 0xB) return 37;
        if (lo == 0xC || lo == 0xD) return 38;
        if (lo == 0xE || lo == 0xF) return (opcode.b1 == 0xBE && (opcode.b2 & 3) != 0) ? 0 : 39;
    }
    // Tested before the switch, whose default would file the escape byte under group 36.
    if (opcode.b1 == 0x01) return threeByteGroup(b2hi, b2lo, opcode.b3 & 0xF);
    switch (hi) {
    case 0x8: case 0x9: return twoByteGroup(hi, lo, b2hi, b2lo, 44);
    case 0xA: return twoByteGroup(hi, lo, b2hi, b2lo, 45);
    case 0xB: return twoByteGroup(hi, lo, b2hi, b2lo, 45);
    case 0xC: return twoByteGroup(hi, lo, b2hi, b2lo, 46);
    case 0xD:
        // For example D3h 28h is group 43, while D3h 18h is group 42.
        if (lo % 2 == 1 && b2lo >= 0x8 && (b2hi == 0x2 || b2hi == 0x6 || b2hi == 0xA || b2hi == 0xE))
            return 43;
        return 42;
    case 0xE: case 0xF: return 41;
    default: return 36;
    }
}

}  // namespace qel::asm_::detail
