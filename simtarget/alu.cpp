/*
 * Computes results together with the flags they leave, and judges branch conditions from such
 * flags. Operands are cut to their size, signZero() gives Z and S, and `affected` tells
 * applyFlags() which bits to replace; the logic operations and moves leave C and O as they were.
 */
#include "simtarget/alu.h"

#include "simtarget/cpu_flags.h"

namespace qel::sim {

namespace {
constexpr uint32_t kArithmetic = flag::C | flag::Z | flag::S | flag::O;
constexpr uint32_t kLogic = flag::Z | flag::S;

uint32_t signZero(uint32_t value, OperandSize size) {
    uint32_t f = 0;
    if ((value & sizeMask(size)) == 0) f |= flag::Z;
    if (value & signBit(size)) f |= flag::S;
    return f;
}
}  // namespace

AluResult aluAdd(uint32_t a, uint32_t b, OperandSize size, bool carryIn) {
    const uint32_t mask = sizeMask(size);
    a &= mask;
    b &= mask;
    // The 64-bit sum keeps the carry of a 32-bit addition, which the mask then cuts from the
    // value.
    const uint64_t wide = uint64_t{a} + b + (carryIn ? 1 : 0);
    const uint32_t value = static_cast<uint32_t>(wide) & mask;
    uint32_t f = signZero(value, size);
    if (wide > mask) f |= flag::C;
    // Overflow means operands of the same sign gave a result of the other: as bytes, 0x7F + 0x01
    // is 0x80 and sets O and S but not C.
    if (~(a ^ b) & (a ^ value) & signBit(size)) f |= flag::O;
    return {value, f, kArithmetic};
}

AluResult aluSub(uint32_t a, uint32_t b, OperandSize size, bool borrowIn) {
    const uint32_t mask = sizeMask(size);
    a &= mask;
    b &= mask;
    // Widened before the borrow is added: 0xFFFFFFFF plus a borrow would wrap to 0 in 32 bits and
    // make C claim that nothing was borrowed.
    const uint64_t subtrahend = uint64_t{b} + (borrowIn ? 1 : 0);
    const uint32_t value = static_cast<uint32_t>(uint64_t{a} - subtrahend) & mask;
    uint32_t f = signZero(value, size);
    if (uint64_t{a} >= subtrahend) f |= flag::C;
    // Overflow needs operands of different signs and a result whose sign differs from a: as bytes,
    // 0x80 - 0x01 is 0x7F and sets both O and C.
    if ((a ^ b) & (a ^ value) & signBit(size)) f |= flag::O;
    return {value, f, kArithmetic};
}

AluResult aluAnd(uint32_t a, uint32_t b, OperandSize size) {
    const uint32_t value = a & b & sizeMask(size);
    return {value, signZero(value, size), kLogic};
}

AluResult aluOr(uint32_t a, uint32_t b, OperandSize size) {
    const uint32_t value = (a | b) & sizeMask(size);
    return {value, signZero(value, size), kLogic};
}

AluResult aluXor(uint32_t a, uint32_t b, OperandSize size) {
    const uint32_t value = (a ^ b) & sizeMask(size);
    return {value, signZero(value, size), kLogic};
}

AluResult aluMove(uint32_t value, OperandSize size) {
    value &= sizeMask(size);
    return {value, signZero(value, size), kLogic};
}

bool conditionHolds(unsigned condition, uint32_t flg) {
    const bool c = flg & flag::C, z = flg & flag::Z, s = flg & flag::S, o = flg & flag::O;
    switch (condition & 0xF) {
    case 0: return !c;                 // LTU
    case 1: return !c || z;            // LEU
    case 2: return !z;                 // NE
    case 3: return !s;                 // PZ
    case 4: return !o;                 // NO
    case 5: return !(s != o) && !z;    // GT
    case 6: return s == o;             // GE
    case 7: return true;               // always
    case 8: return c;                  // GEU
    case 9: return c && !z;            // GTU
    case 10: return z;                 // EQ
    case 11: return s;                 // N
    case 12: return o;                 // O
    case 13: return z || (s != o);     // LE
    case 14: return s != o;            // LT
    default: return false;
    }
}

}  // namespace qel::sim
