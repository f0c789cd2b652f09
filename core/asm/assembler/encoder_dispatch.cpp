/*
 * Leads from a table row to the function that encodes its line. asm_encode uses the row's encoder
 * value as an index into a table of functions, turns an empty entry into a syntax error, and
 * otherwise hands on the same Encoding and returns that function's status unchanged.
 */
#include "core/asm/assembler/encoders.h"

#include <array>

namespace qel::asm_::line {
namespace {

using EncoderFunction = AsmStatus (*)(Encoding&);

// Indexed by Encoder; None has no function.
constexpr std::array<EncoderFunction, 33> kEncoders{
    nullptr,
    encodeMove,
    encodeAddCompareSubtract,
    encodeExtendedAdd,
    encodeLogic,
    encodePrefixedTwoOperand,
    encodeMultiplyExchange,
    encodeDivide,
    encodeOneOperand,
    encodeIncrement,
    encodePush,
    encodePushAddressMoveAddress,
    encodeStoreCondition,
    encodeStoreZero,
    encodeShiftRotate,
    encodeShiftNoCarry,
    encodeSignExtend,
    encodeNibbleMove,
    encodeControlRegister,
    encodeControlPushPop,
    encodeRegisterList,
    encodeFlag,
    encodeContext,
    encodeImmediateOnly,
    encodeBit,
    encodeNoOperand,
    encodeRelativeJump,
    encodeIndirectJump,
    encodeSpecialPage,
    encodeAddJump,
    encodeData,
    encodeBlock,
    encodeFloating,
};
// Catches an entry added or dropped on one side, but not two entries swapped; the table must
// follow the enum's order.
static_assert(kEncoders.size() == static_cast<std::size_t>(Encoder::Floating) + 1);

}  // namespace

AsmStatus asm_encode(Encoding& e) {
    const EncoderFunction function = kEncoders[static_cast<std::size_t>(e.row.encoder)];
    // LDE, LDINTB and STE have no encoding this target family knows.
    if (!function) return err::kSyntax;
    return function(e);
}

}  // namespace qel::asm_::line
