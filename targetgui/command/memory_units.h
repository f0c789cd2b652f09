// The MCU description queries the memory commands share: the top address
// and the byte size this family gives each unit form of the dump, set and
// fill commands.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::targetgui {

namespace mcu_query {
inline constexpr std::int32_t kHwordSize = 266;
inline constexpr std::int32_t kWordSize = 267;
inline constexpr std::int32_t kDwordSize = 268;
inline constexpr std::int32_t kLwordSize = 269;
inline constexpr std::int32_t kTopAddress = 296;
}  // namespace mcu_query

// The top address of target memory.
std::uint32_t topAddress();

// The unit size the target gives a form (2 or 4 bytes), or nothing with
// 2601 set for a form this family lacks.
std::optional<std::uint32_t> unitSize(std::int32_t sizeQuery);

// Whether the core reports every byte of [start, end] as mapped.
bool isMapped(std::uint32_t start, std::uint32_t end);

}  // namespace qel::targetgui
