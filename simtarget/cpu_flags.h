#pragma once
// The flag register FLG: condition flags, the register-bank select and the
// stack-pointer select.

#include <cstdint>

namespace qel::sim::flag {
inline constexpr uint32_t C = 1u << 0;  // carry; after a subtraction: no borrow
inline constexpr uint32_t D = 1u << 1;  // debug
inline constexpr uint32_t Z = 1u << 2;  // zero
inline constexpr uint32_t S = 1u << 3;  // sign
inline constexpr uint32_t B = 1u << 4;  // register bank 1
inline constexpr uint32_t O = 1u << 5;  // overflow
inline constexpr uint32_t I = 1u << 6;  // interrupt enable
inline constexpr uint32_t U = 1u << 7;  // user stack pointer selected
}  // namespace qel::sim::flag
