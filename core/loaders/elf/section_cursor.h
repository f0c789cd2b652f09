// A read position in one section's bytes. Every read is checked against the
// end: a read that would pass it consumes nothing and throws SectionOverrun,
// which each reader turns into its own load error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

struct SectionOverrun {
    std::uint64_t offset;  // where the read that did not fit started
};

class SectionCursor {
public:
    SectionCursor() = default;
    SectionCursor(std::span<const std::uint8_t> bytes, ByteOrder order)
        : bytes_(bytes), order_(order) {}

    std::size_t size() const { return bytes_.size(); }
    std::size_t offset() const { return pos_; }
    std::size_t left() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    ByteOrder order() const { return order_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // Offsets beyond the end are refused the same way as reads.
    void seek(std::uint64_t offset);

    std::uint8_t u8();
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::uint32_t u32();
    // DWARF's variable-length numbers, kept to 32 bits; the bytes that carry
    // higher bits are consumed and dropped.
    std::uint32_t uleb128();
    std::int32_t sleb128();
    // A NUL-terminated text inside the section, without its terminator.
    std::string_view cstring();
    std::span<const std::uint8_t> take(std::uint64_t count);
    void skip(std::uint64_t count) { take(count); }

private:
    void need(std::uint64_t count) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    ByteOrder order_ = ByteOrder::Little;
};

}  // namespace qel::core::loaders
