/*
 * Combines two or four bytes into an unsigned integer, taking the first byte as lowest or highest
 * according to the given order.
 */
#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

std::uint16_t readU16(std::span<const std::uint8_t> b, ByteOrder order) {
    return order == ByteOrder::Little ? static_cast<std::uint16_t>(b[0] | (b[1] << 8))
                                      : static_cast<std::uint16_t>(b[1] | (b[0] << 8));
}

std::uint32_t readU32(std::span<const std::uint8_t> b, ByteOrder order) {
    // Widened first so that shifting a high byte by 24 stays unsigned.
    const std::uint32_t b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
    return order == ByteOrder::Little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24))
                                      : (b3 | (b2 << 8) | (b1 << 16) | (b0 << 24));
}

}  // namespace qel::core::loaders
