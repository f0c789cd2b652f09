// The byte order of the ELF file being loaded. The header test settles it
// once per load; every reader of that file's sections decodes its 2- and
// 4-byte fields through it, never by converting the section bytes in place.
#pragma once

#include <cstdint>
#include <span>

namespace qel::core::loaders {

enum class ByteOrder { Little, Big };

// Multi-byte fields decoded from `bytes` (which must hold at least the width).
std::uint16_t readU16(std::span<const std::uint8_t> bytes, ByteOrder order);
std::uint32_t readU32(std::span<const std::uint8_t> bytes, ByteOrder order);

}  // namespace qel::core::loaders
