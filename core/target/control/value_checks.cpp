/*
 * Range checks that return whether the value is acceptable and raise the matching error when it is
 * not, so a caller can stop on false without raising anything more. The address and data limits
 * are asked from the MCU information on every call, and so follow the current MCU; the others are
 * fixed.
 */
#include "core/target/control/value_checks.h"

#include "core/api/in1.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

namespace qel::core::control {
namespace {

bool valid(bool condition, std::uint32_t error) {
    if (!condition) errorState().raise(error);
    return condition;
}

// Character errors share one code, so the function name is raised along with it to tell them
// apart.
bool validCharacter(bool condition, const char* function) {
    if (!condition) errorState().raise(err::kBadCharacter, function);
    return condition;
}

}  // namespace

bool checkAddress(std::uint32_t address) {
    // The limit itself is still a valid address.
    return valid(address <= static_cast<std::uint32_t>(IN1_Get_mcu_info(263)), err::kBadAddress);
}
bool checkPass(std::int32_t count) { return valid(count >= 1 && count <= 255, err::kBadPass); }
bool checkData(std::uint32_t data) {
    return valid(data <= static_cast<std::uint32_t>(IN1_Get_mcu_info(271)), err::kBadData);
}
bool checkMaskData(std::uint32_t data) { return valid(data <= 65535, err::kBadMask); }
bool checkBit(std::int32_t bit) { return valid(bit >= 0 && bit <= 7, err::kBadBit); }
bool checkCompare(char c) { return validCharacter(c >= '0' && c <= '8', "IN2_check_compare"); }
bool checkReadWrite(char c) { return validCharacter(c >= '0' && c <= '2', "IN2_check_readwrite"); }

}  // namespace qel::core::control
