// A read position in one section's bytes. Every read is checked against the
// end: a read that would pass it consumes nothing and throws SectionOverrun,
// which each reader turns into its own load error.
//
// The bytes are either all in memory or fetched window by window as the reads
// come to them. A windowed cursor's offsets are still the section's; what
// take() and cstring() gave stays valid while it lies at or after the point
// given to keepFrom().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

struct SectionOverrun {
    std::uint64_t offset;  // where the read that did not fit started
};

class SectionCursor {
public:
    // The section's bytes from `offset` on: at least `size` of them, fewer
    // only where the section ends. Nothing the cursor fetched before `offset`
    // is read again, unless it seeks back there.
    using Fetch = std::function<std::span<const std::uint8_t>(std::uint64_t offset, std::uint64_t size)>;

    SectionCursor() = default;
    SectionCursor(std::span<const std::uint8_t> bytes, ByteOrder order)
        : bytes_(bytes), size_(bytes.size()), order_(order) {}
    // A section of `size` bytes whose windows come from `fetch`.
    SectionCursor(std::size_t size, ByteOrder order, Fetch fetch)
        : size_(size), order_(order), fetch_(std::move(fetch)) {}

    std::size_t size() const { return size_; }
    std::size_t offset() const { return pos_; }
    std::size_t left() const { return size_ - pos_; }
    bool atEnd() const { return pos_ >= size_; }
    ByteOrder order() const { return order_; }
    // The bytes offset .. offset + count - 1, valid as take()'s are;
    // SectionOverrun when they pass the end.
    std::span<const std::uint8_t> at(std::uint64_t offset, std::uint64_t count) const;

    // Offsets beyond the end are refused the same way as reads.
    void seek(std::uint64_t offset);
    // Reads from here on start at `offset` or later: the bytes before it
    // need not stay in memory.
    void keepFrom(std::uint64_t offset) { keep_ = offset; }

    // The byte reads keep to the window in memory inline; what passes its
    // edge takes the checked way.
    std::uint8_t u8() {
        if (pos_ >= base_ && pos_ - base_ < bytes_.size()) [[likely]]
            return bytes_[pos_++ - base_];
        return checkedU8();
    }
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16();
    std::uint32_t u32();
    // DWARF's variable-length numbers, kept to 32 bits; the bytes that carry
    // higher bits are consumed and dropped.
    std::uint32_t uleb128() {
        if (pos_ >= base_) [[likely]] {
            std::uint32_t value = 0;
            unsigned shift = 0;
            for (std::size_t at = pos_ - base_; at < bytes_.size();) {
                const std::uint8_t byte = bytes_[at++];
                if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
                shift += 7;
                if ((byte & 0x80) == 0) {
                    pos_ = base_ + at;
                    return value;
                }
            }
        }
        return checkedUleb128();
    }
    std::int32_t sleb128();
    // A NUL-terminated text inside the section, without its terminator.
    std::string_view cstring();
    std::span<const std::uint8_t> take(std::uint64_t count);
    void skip(std::uint64_t count) { take(count); }

private:
    // Makes offset .. offset + count - 1 present; SectionOverrun at `offset`
    // when they pass the end.
    void need(std::uint64_t offset, std::uint64_t count) const {
        if (offset < base_ || offset + count > base_ + bytes_.size()) fetch(offset, count);
    }
    void need(std::uint64_t count) const { need(pos_, count); }
    void fetch(std::uint64_t offset, std::uint64_t count) const;
    std::uint8_t byteAt(std::size_t offset) const { return bytes_[offset - base_]; }
    std::uint8_t nextByte(std::size_t start);
    std::uint8_t checkedU8();
    std::uint32_t checkedUleb128();

    // The window in memory and the section offset of its first byte.
    mutable std::span<const std::uint8_t> bytes_;
    mutable std::size_t base_ = 0;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::size_t keep_ = 0;
    ByteOrder order_ = ByteOrder::Little;
    Fetch fetch_;
};

}  // namespace qel::core::loaders
