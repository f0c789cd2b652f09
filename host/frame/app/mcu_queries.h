// The machine facts the windows ask of the core (IN1_Get_mcu_info), by number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::host {

inline constexpr std::int32_t kMcuTopAddress = 263;
inline constexpr std::int32_t kMcuAddressDigits = 264;
inline constexpr std::int32_t kMcuByteOrder = 265;
// kMcuByteOrder's answer for a machine that stores the most significant byte first.
inline constexpr std::int32_t kByteOrderBig = 273;
// The highest address of the memory windows' space, the digits they show it
// with, and the width of the data bus in bits.
inline constexpr std::int32_t kMcuHighestAddress = 296;
inline constexpr std::int32_t kMcuDisplayDigits = 297;
inline constexpr std::int32_t kMcuDataBusBits = 298;

// The values IN1_Get_all_reg fills, in register-number order.
inline constexpr std::size_t kCoreRegisterCount = 36;

}  // namespace qel::host
