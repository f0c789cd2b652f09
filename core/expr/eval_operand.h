// One entry of the evaluation stack: what an operand is (its kind), where it
// lies and what was read of it.
#pragma once

#include <cstdint>
#include <string>

class CVFunction;
class CVType;
class CVVariable;

namespace qel::core::expr {

namespace operand {
inline constexpr std::int32_t kAddressValue = 21;     // the result of &
inline constexpr std::int32_t kRegisterObject = 1001;  // address: the register number
inline constexpr std::int32_t kUnresolved = 1002;      // a name not (yet) resolved
inline constexpr std::int32_t kAddressObject = 1003;   // pointer or aggregate in memory
inline constexpr std::int32_t kFunction = 1005;
inline constexpr std::int32_t kValue = 1007;
inline constexpr std::int32_t kBitField = 1008;
inline constexpr std::int32_t kFloatConstant = 1009;
inline constexpr std::int32_t kString = 1017;
}  // namespace operand

struct EvalOperand {
    const CVVariable* variable = nullptr;
    const CVType* type = nullptr;
    const CVFunction* function = nullptr;
    const CVVariable* member = nullptr;
    std::int32_t kind = 0;
    std::string name;       // the node's text; empty once the operand is no named object
    std::string scopeName;  // a qualifier kept for a later member look-up
    std::uint32_t nodeValue = 0;
    std::uint32_t address = 0;
    std::uint32_t value = 0;
    double constant = 0.0;
    std::uint32_t doubleLow = 0;
    std::uint32_t doubleHigh = 0;
    // address already holds a pointer value, not where a pointer object lies
    bool computed = false;
    bool isReference = false;
    // value was read from memory at address, which may be assigned
    bool inMemory = false;
    // a variable the compiler kept only as its value: it has no address
    bool valueOnly = false;
};

}  // namespace qel::core::expr
