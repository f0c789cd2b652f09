/*
 * Answers a location's questions about registers, memory and the selected frame by calling target
 * control and the expression evaluator. Register reads go through one helper that gives no value
 * on failure; the public methods turn that into 0, so their callers cannot tell a failed read from
 * a real zero.
 */
#include "core/cppdb/in1_location_target.h"

#include <array>

#include "core/api/cexp.h"
#include "core/api/in1.h"
#include "core/cppdb/debug_register_map.h"

namespace qel::core::cppdb {
namespace {

constexpr std::int32_t kMcuAddressSize = 262;
constexpr std::int32_t kMcuByteOrder = 265;
constexpr std::int32_t kLeastSignificantFirst = 274;

std::optional<std::uint32_t> readRegister(std::int32_t number) {
    std::uint32_t value = 0;
    if (IN1_Get_reg(number, nullptr, &value, nullptr) != 1) return std::nullopt;
    return value;
}

}  // namespace

std::uint32_t In1LocationTarget::targetRegister(std::uint32_t number) {
    // Lets 0 to 35 through, and keeps a large number from turning negative in the cast.
    if (number >= kTargetRegisterCount) return 0;
    return readRegister(static_cast<std::int32_t>(number)).value_or(0);
}

std::uint32_t In1LocationTarget::debugRegister(std::uint32_t number) {
    // Number 2, with FLG's bank bit clear and R0 holding 0x1234, gives (0x1234 >> 8) & 0xFF =
    // 0x12.
    return composeDebugRegister(number, readRegister).value_or(0);
}

std::uint32_t In1LocationTarget::memoryValue(std::uint32_t address, std::uint32_t bytes) {
    if (bytes == 0 || bytes > 4) return 0;
    std::array<std::uint8_t, 4> buffer{};
    if (IN1_Get_MemNC(address, bytes, buffer.data()) != 1) return 0;
    const bool lsbFirst = IN1_Get_mcu_info(kMcuByteOrder) == kLeastSignificantFirst;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // Takes the most significant byte first: the bytes 34 12 give 0x1234 when the least
        // significant one is first in memory, else 0x3412.
        const std::uint8_t byte = lsbFirst ? buffer[bytes - 1 - i] : buffer[i];
        value = (value << 8) | byte;
    }
    return value;
}

std::uint32_t In1LocationTarget::addressSize() {
    return static_cast<std::uint32_t>(IN1_Get_mcu_info(kMcuAddressSize));
}

std::optional<SelectedFrame> In1LocationTarget::selectedFrame() { return selectedCallFrame(); }

std::optional<SelectedFrame> selectedCallFrame() {
    std::uint32_t code = 0;
    std::uint32_t frameBase = 0;
    if (CEXP_Get_UpDown_Addr(&code, &frameBase) != 1) return std::nullopt;
    return SelectedFrame{code, frameBase};
}

}  // namespace qel::core::cppdb
