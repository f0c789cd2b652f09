#include "core/expr/operand_reads.h"

#include "core/api/cppdb.h"
#include "core/debuginfo/type_kind.h"
#include "core/expr/type_walk.h"

namespace qel::core::expr {
namespace {
// DWARF's "add an unsigned constant": a member offset from the object start.
constexpr std::uint32_t kOpPlusUconst = 0x23;
}  // namespace

std::uint32_t readScalar(TargetAccess& target, const CVType* type, std::uint32_t address) {
    const bool sign = type->GetKind() != TypeKind::kFloat && type->IsSigned();
    return target.read(address, type->GetSize(), sign);
}

void readObject(TargetAccess& target, EvalOperand& operand, const CVType* type,
                std::uint32_t address) {
    if (types::isEightByte(type->GetKind())) {
        const std::uint32_t first = target.read(address, 4, false);
        const std::uint32_t second = target.read(address + 4, 4, false);
        const bool msbFirst = target.bigEndian();
        operand.doubleLow = msbFirst ? second : first;
        operand.doubleHigh = msbFirst ? first : second;
        operand.value = operand.doubleLow;
        return;
    }
    operand.value = readScalar(target, type, address);
}

std::uint32_t pointerValue(TargetAccess& target, const EvalOperand& operand) {
    if (operand.kind == operand::kRegisterObject || operand.computed) return operand.address;
    return target.readPointer(operand.address);
}

std::optional<std::uint32_t> locationOffset(const CVLocationList* steps) {
    if (!steps) return std::nullopt;
    // The object's start is not on the location machine's stack, so the
    // common one-step offset is taken as it stands.
    if (steps->size() == 1 && (*steps)[0] && (*steps)[0]->GetOp() == kOpPlusUconst)
        return (*steps)[0]->GetOperand1();
    std::uint32_t value = 0;
    int isRegister = 0;
    if (!Location2Addr(steps, &value, &isRegister)) return std::nullopt;
    return value;
}

}  // namespace qel::core::expr
