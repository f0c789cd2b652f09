// The sizes a method hands the core, counted exactly as the core counts
// them: addresses, counts and lengths are unsigned 32-bit numbers, and a
// buffer holds what the called function writes into it, never less.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::host::automation {

// Units other than 2 and 4 read and write single bytes.
constexpr std::uint32_t effectiveUnit(std::int32_t unit) { return unit == 2 || unit == 4 ? std::uint32_t(unit) : 1; }

// The core moves fewer than 65,536 bytes a request, counted as values x
// value size x access width; a memory array's values of unit 2 and 4 are
// read with accesses of their own width.
inline constexpr std::uint64_t kCoreTransferBytes = 65536;

// The most values one Get_Mem_Array or Put_Mem_Array may move: 65,535 of
// unit 1, 16,383 of unit 2, 4,095 of unit 4.
constexpr std::int32_t memoryArrayLimit(std::int32_t unit) {
    const std::uint64_t width = effectiveUnit(unit);
    return std::int32_t((kCoreTransferBytes - 1) / (width * width));
}

// The coverage bytes IN1_Get_cv_data writes for [start, end]: one for each
// unit of eight addresses the range touches. Nothing when start lies above
// end, where the core writes none.
constexpr std::optional<std::uint32_t> coverageBytes(std::uint32_t start, std::uint32_t end) {
    if (start > end) return std::nullopt;
    return end / 8 - start / 8 + 1;
}

// The last address of `count` values of `unit` bytes from `address`;
// nothing for an empty range or one that would run past 0xFFFFFFFF, which
// 32-bit arithmetic would wrap into a different, smaller range.
constexpr std::optional<std::uint32_t> lastAddress(std::uint32_t address, std::uint32_t count, std::uint32_t unit) {
    const std::uint64_t bytes = std::uint64_t(count) * unit;
    if (bytes == 0 || address + bytes - 1 > 0xFFFFFFFFull) return std::nullopt;
    return std::uint32_t(address + bytes - 1);
}

}  // namespace qel::host::automation
