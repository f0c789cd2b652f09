/*
 * Picks the access width for a button's write and packs bytes into a number in the target's byte
 * order.
 */
#include "addins/guiio/model/button_write.h"

namespace qel::guiio {

WriteCall chooseWriteCall(int busWidth, int size, std::uint32_t address) {
    if (busWidth == 16) return size > 1 && address % 2 == 0 ? WriteCall::Half : WriteCall::Byte;
    if (busWidth == 32) {
        if (size == 1 || address % 2 != 0) return WriteCall::Byte;
        // Four bytes at 0x1002 on a 32-bit bus go as halves.
        if (size != 2 && address % 4 == 0) return WriteCall::Word;
        return WriteCall::Half;
    }
    return WriteCall::Byte;
}

std::uint32_t valueOfBytes(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::uint32_t value = 0;
    const std::size_t count = bytes.size() > 4 ? 4 : bytes.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian.
        const std::uint8_t byte = bigEndian ? bytes[i] : bytes[count - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

}  // namespace qel::guiio
