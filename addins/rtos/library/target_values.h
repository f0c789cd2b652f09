// Raw target bytes to numbers, and code addresses to label names: the two
// helpers every window of the library decodes the target with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qel::rtos {

inline constexpr std::int32_t kMcuByteOrderQuery = 265;
inline constexpr std::int32_t kMcuBigEndian = 273;

// Count values of size bytes each from raw bytes in the given order; 0 for
// a size outside 1-4 or fewer bytes than count × size.
int bytesToValues(std::span<const std::uint8_t> bytes, int count, int size, bool bigEndian,
                  std::uint32_t* values);

// The same in the target's byte order (IN1_Get_mcu_info(265): 273 is most
// significant byte first, anything else least significant first). The
// buffer holds count × size bytes.
int BytesToValues(const std::uint8_t* bytes, int count, int size, std::uint32_t* values);

// One value of size bytes in the target's order; 0 for a bad size.
std::uint32_t targetValue(const std::uint8_t* bytes, int size);

// The first global label (in the core's enumeration order) whose value is
// `value`. The labels are read once per loaded program: the cache hears the
// document's load hint (1010) before the views do and is dropped then.
std::optional<std::string> FindLabelByValue(std::uint32_t value);
// The same as FindLabelByValue with the out parameter of the core's style:
// 1 with the name, 0 when no label has the value.
int FindLabelByValue(std::uint32_t value, std::string& name);
void forgetLabels();

}  // namespace qel::rtos
