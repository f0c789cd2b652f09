#pragma once
// Arithmetic and logic of the family on 8-, 16- and 32-bit operands, with the
// flags they leave: two's complement, carry set when an addition carries out
// and when a subtraction does not borrow.

#include <cstdint>

namespace qel::sim {

enum class OperandSize : uint8_t { Byte = 1, Word = 2, Address = 3, Long = 4 };

constexpr uint32_t sizeMask(OperandSize size) {
    return size == OperandSize::Long ? 0xFFFFFFFFu : (1u << (8 * static_cast<uint32_t>(size))) - 1u;
}
constexpr uint32_t signBit(OperandSize size) { return (sizeMask(size) >> 1) + 1; }

struct AluResult {
    uint32_t value = 0;
    uint32_t flags = 0;  // only the bits in `affected` are meaningful
    uint32_t affected = 0;
};

AluResult aluAdd(uint32_t a, uint32_t b, OperandSize size, bool carryIn = false);
// a - b; compare is the same without keeping the value.
AluResult aluSub(uint32_t a, uint32_t b, OperandSize size, bool borrowIn = false);
AluResult aluAnd(uint32_t a, uint32_t b, OperandSize size);
AluResult aluOr(uint32_t a, uint32_t b, OperandSize size);
AluResult aluXor(uint32_t a, uint32_t b, OperandSize size);
// A value moved or tested: sign and zero.
AluResult aluMove(uint32_t value, OperandSize size);

// Merges a result's affected flags into FLG.
constexpr uint32_t applyFlags(uint32_t flg, const AluResult& r) {
    return (flg & ~r.affected) | (r.flags & r.affected);
}

// The branch conditions by their four-bit number, in the order of the
// conditional jumps: LTU LEU NE PZ NO GT GE (always) GEU GTU EQ N O LE LT.
bool conditionHolds(unsigned condition, uint32_t flg);

}  // namespace qel::sim
