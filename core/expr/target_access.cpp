/*
 * Turns target bytes into 32-bit values and back, in the target's byte order. Reads go to the
 * monitor's copy while its mode is active and to the target otherwise; writes go to the target in
 * either mode. A refused target access throws, whereas a failed read of the copy yields zeros and
 * lets the evaluation run on.
 */
#include "core/expr/target_access.h"

#include <algorithm>
#include <array>

#include "core/cppdb/debug_register_map.h"
#include "core/expr/eval_errors.h"

namespace qel::core::expr {

std::uint32_t TargetAccess::read(std::uint32_t address, std::uint32_t bytes, bool sign) {
    const std::uint32_t n = std::min<std::uint32_t>(bytes, 4);
    std::array<std::uint8_t, 4> buffer{};
    const std::span<std::uint8_t> out(buffer.data(), n);
    if (ram_.active()) {
        if (!ram_.read(target_, address, out)) return 0;
    } else if (n == 0) {
        return 0;
    } else if (!target_.readMemory(address, out)) {
        throw TargetFailure{};
    }
    if (n == 0) return 0;
    const bool msbFirst = target_.bigEndian();
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The most significant byte is taken first: bytes 12 34 give 0x1234 on a big-endian target
        // and 0x3412 on a little-endian one.
        const std::uint8_t byte = msbFirst ? buffer[i] : buffer[n - 1 - i];
        value = (value << 8) | byte;
    }
    // One byte 0x80 becomes 0xFFFFFF80. Four bytes already fill the value, and shifting by 32
    // would be undefined.
    if (sign && n < 4 && (value & (1u << (8 * n - 1)))) value |= ~0u << (8 * n);
    return value;
}

void TargetAccess::write(std::uint32_t address, std::uint32_t bytes, std::uint32_t value) {
    const std::uint32_t n = std::min<std::uint32_t>(bytes, 4);
    if (n == 0) return;
    std::array<std::uint8_t, 4> buffer{};
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
        buffer[target_.bigEndian() ? n - 1 - i : i] = byte;
    }
    if (!target_.writeMemory(address, std::span<const std::uint8_t>(buffer.data(), n)))
        throw TargetFailure{};
}

void TargetAccess::readBytes(std::uint32_t address, std::span<std::uint8_t> out) {
    if (ram_.active()) {
        if (!ram_.read(target_, address, out)) std::fill(out.begin(), out.end(), 0);
        return;
    }
    if (!out.empty() && !target_.readMemory(address, out)) throw TargetFailure{};
}

void TargetAccess::writeBytes(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && !target_.writeMemory(address, bytes)) throw TargetFailure{};
}

std::uint32_t TargetAccess::debugRegister(std::uint32_t number) {
    if (ram_.active()) {
        // Registers are not part of the window, so the result is marked invalid and 0 stands in
        // for the value.
        ram_.invalidate();
        return 0;
    }
    const std::optional<std::uint32_t> value = cppdb::composeDebugRegister(
        number, [&](std::int32_t reg) { return target_.readRegister(reg); });
    if (!value) throw TargetFailure{};
    return *value;
}

}  // namespace qel::core::expr
