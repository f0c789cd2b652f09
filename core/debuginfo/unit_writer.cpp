#include "core/debuginfo/unit_writer.h"

#include <cstring>

void UnitWriter::u32(std::uint32_t value) {
    const std::byte word[4] = {std::byte(value & 0xFF), std::byte((value >> 8) & 0xFF),
                               std::byte((value >> 16) & 0xFF), std::byte(value >> 24)};
    bytes_.insert(bytes_.end(), word, word + 4);
}

void UnitWriter::u8(std::uint8_t value) { bytes_.push_back(std::byte(value)); }

void UnitWriter::zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, std::byte{0}); }

void UnitWriter::text(const char* value) {
    if (value) {
        const auto* p = reinterpret_cast<const std::byte*>(value);
        bytes_.insert(bytes_.end(), p, p + std::strlen(value));
    }
    bytes_.push_back(std::byte{0});
}
