#include "core/cppdb/location_target.h"

#include <array>

#include "core/api/in1.h"

namespace qel::core::cppdb {
namespace {
// The family's address size (3 bytes for its 24-bit addresses); target
// control's MCU constants will answer it once they are exported.
constexpr std::uint32_t kFamilyAddressSize = 3;

In1LocationTarget& defaultTarget() {
    static In1LocationTarget target;
    return target;
}

LocationTarget*& installed() {
    static LocationTarget* target = nullptr;
    return target;
}
}  // namespace

LocationTarget::~LocationTarget() = default;

std::uint32_t In1LocationTarget::debugRegister(std::uint32_t) { return 0; }
std::uint32_t In1LocationTarget::targetRegister(std::uint32_t) { return 0; }
std::optional<SelectedFrame> In1LocationTarget::selectedFrame() { return std::nullopt; }
std::uint32_t In1LocationTarget::addressSize() { return kFamilyAddressSize; }

std::uint32_t In1LocationTarget::memoryValue(std::uint32_t address, std::uint32_t bytes) {
    if (bytes == 0 || bytes > 4) return 0;
    std::array<std::uint8_t, 4> buffer{};
    if (IN1_Get_Mem(address, bytes, buffer.data()) != 1) return 0;
    // Least significant byte first, the family's order.
    std::uint32_t value = 0;
    for (std::uint32_t i = bytes; i-- > 0;) value = (value << 8) | buffer[i];
    return value;
}

LocationTarget& locationTarget() {
    LocationTarget* target = installed();
    return target ? *target : defaultTarget();
}

ScopedLocationTarget::ScopedLocationTarget(LocationTarget& target) : previous_(installed()) {
    installed() = &target;
}

ScopedLocationTarget::~ScopedLocationTarget() { installed() = previous_; }

}  // namespace qel::core::cppdb
