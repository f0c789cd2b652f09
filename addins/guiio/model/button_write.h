// How an input button writes its value: which of the core's writers by the
// data bus width, the size and the address, and the value written under a
// mask over what the target holds.
#pragma once

#include <cstdint>
#include <span>

namespace qel::guiio {

enum class WriteCall { Byte, Half, Word };  // IN1_Put_Mem_Endian, ...Endian2, ...Endian4

WriteCall chooseWriteCall(int busWidth, int size, std::uint32_t address);

// The value of size bytes as the target holds them in its byte order.
std::uint32_t valueOfBytes(std::span<const std::uint8_t> bytes, bool bigEndian);
// data under mask, the other bits from the old value.
inline std::uint32_t mergeMasked(std::uint32_t old, std::uint32_t data, std::uint32_t mask) {
    return (old & ~mask) | (data & mask);
}

}  // namespace qel::guiio
