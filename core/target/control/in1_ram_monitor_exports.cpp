// RAM-monitor area exports.
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

#include <span>

using qel::core::control::targetControl;
using qel::core::control::Unit;

namespace {

// Reads data and attributes together; both arrays must have room for count entries, whatever the
// access unit.
int readArea(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer, std::uint8_t* attributes,
             Unit unit) {
    // Unlike the plain memory reads, a null pointer is refused even when count is 0, and both
    // arrays are required.
    if (!buffer || !attributes) {
        qel::core::errorState().raise(qel::core::control::err::kAddressRange);
        return 0;
    }
    return targetControl().ramMonitor().read(address, unit, std::span(buffer, count), std::span(attributes, count));
}

}  // namespace

extern "C" {

int IN1_Get_rram_size(std::uint32_t* size) {
    // The size is asked for even when the caller passes null; only the store is skipped.
    const std::uint32_t bytes = targetControl().ramMonitor().sizeBytes();
    if (size) *size = bytes;
    return 1;
}

int IN1_Set_rram_area(std::uint32_t address) { return targetControl().ramMonitor().setBase(address); }

int IN1_Get_rram_area(std::uint32_t* base) {
    // The base is fetched only when there is somewhere to put it, and the call succeeds either
    // way.
    if (base) *base = targetControl().ramMonitor().base();
    return 1;
}

int IN1_Clear_rram() { return targetControl().ramMonitor().clear(); }

// The three reads differ only in the access unit: byte, word or long. The count is passed on
// unscaled in each of them.
int IN1_Get_rram(std::uint32_t a, std::uint32_t n, std::uint8_t* b, std::uint8_t* at) {
    return readArea(a, n, b, at, Unit::Byte);
}
int IN1_Get_rram2(std::uint32_t a, std::uint32_t n, std::uint8_t* b, std::uint8_t* at) {
    return readArea(a, n, b, at, Unit::Word);
}
int IN1_Get_rram4(std::uint32_t a, std::uint32_t n, std::uint8_t* b, std::uint8_t* at) {
    return readArea(a, n, b, at, Unit::Long);
}

}
