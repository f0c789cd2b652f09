// The encoders of the instruction families and the data directives. Each
// reads its operands, picks the form and emits the line's bytes; each
// returns kOk or its first failure.
#pragma once

#include "core/asm/assembler/encoding.h"

namespace qel::asm_::line {

AsmStatus asm_encode(Encoding& e);

AsmStatus encodeMove(Encoding& e);
AsmStatus encodePush(Encoding& e);
AsmStatus encodePushAddressMoveAddress(Encoding& e);
AsmStatus encodeStoreCondition(Encoding& e);
AsmStatus encodeStoreZero(Encoding& e);
AsmStatus encodeNibbleMove(Encoding& e);

AsmStatus encodeAddCompareSubtract(Encoding& e);
AsmStatus encodeExtendedAdd(Encoding& e);
AsmStatus encodePrefixedTwoOperand(Encoding& e);
AsmStatus encodeMultiplyExchange(Encoding& e);
AsmStatus encodeDivide(Encoding& e);
AsmStatus encodeOneOperand(Encoding& e);
AsmStatus encodeIncrement(Encoding& e);
AsmStatus encodeSignExtend(Encoding& e);

AsmStatus encodeLogic(Encoding& e);
AsmStatus encodeShiftRotate(Encoding& e);
AsmStatus encodeShiftNoCarry(Encoding& e);

AsmStatus encodeControlRegister(Encoding& e);
AsmStatus encodeControlPushPop(Encoding& e);
AsmStatus encodeRegisterList(Encoding& e);
AsmStatus encodeFlag(Encoding& e);
AsmStatus encodeContext(Encoding& e);
AsmStatus encodeImmediateOnly(Encoding& e);
AsmStatus encodeNoOperand(Encoding& e);

AsmStatus encodeBit(Encoding& e);

AsmStatus encodeRelativeJump(Encoding& e);
AsmStatus encodeIndirectJump(Encoding& e);
AsmStatus encodeSpecialPage(Encoding& e);
AsmStatus encodeAddJump(Encoding& e);

AsmStatus encodeData(Encoding& e);
AsmStatus encodeBlock(Encoding& e);
AsmStatus encodeFloating(Encoding& e);

}  // namespace qel::asm_::line
