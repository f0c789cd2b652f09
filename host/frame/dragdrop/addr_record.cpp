/*
 * Converts an address record to and from a fixed block of 12 bytes: kind at offset 0, first at 4,
 * last at 8.
 */
#include "host/frame/dragdrop/addr_record.h"

namespace qel::host {

namespace {

void putLe32(std::uint8_t* out, std::uint32_t value) {
    // Shifting makes the order independent of the processor: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getLe32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    // Widened before the shift, as a byte would otherwise become a signed int.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(in[i]) << (8 * i);
    return value;
}

}  // namespace

std::array<std::uint8_t, AddrRecord::kSize> AddrRecord::encode() const {
    std::array<std::uint8_t, kSize> bytes{};
    putLe32(bytes.data(), kind);
    putLe32(bytes.data() + 4, first);
    putLe32(bytes.data() + 8, last);
    return bytes;
}

std::optional<AddrRecord> AddrRecord::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize) return std::nullopt;
    return AddrRecord{getLe32(bytes.data()), getLe32(bytes.data() + 4),
                      getLe32(bytes.data() + 8)};
}

}  // namespace qel::host
